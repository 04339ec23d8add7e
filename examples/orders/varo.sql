-- The tables of the example order-entry application, with some sample rows. Products.Priority
-- holds the position of the item in the Priority code list (0 High, 1 Normal, 2 Low); new customers
-- and orders take their numbers from SEQNUM (utables.sql), new order lines from Orders.LastLineNo.
-- An orders.db made before Orders.LastLineNo existed needs it added once:
--   sqlite3 orders.db "ALTER TABLE Orders ADD COLUMN LastLineNo INTEGER"
-- (or delete orders.db and let the program create it again).
-- Run by VARO when it creates the database ("No database found" -> Yes); log: varo.log.
CREATE TABLE Customers (
  CustomerNo INTEGER NOT NULL PRIMARY KEY,
  Name VARCHAR(60) NOT NULL,
  CustomerType CHAR(1) NOT NULL,
  Email VARCHAR(80),
  Phone VARCHAR(30),
  CreditLimit NUMERIC(12,2),
  Active SMALLINT NOT NULL,
  Since DATE,
  Street VARCHAR(80),
  PostCode VARCHAR(10),
  City VARCHAR(40),
  Country VARCHAR(40),
  Notes VARCHAR(400)
);
CREATE TABLE Products (
  ProductCode VARCHAR(12) NOT NULL PRIMARY KEY,
  Description VARCHAR(80) NOT NULL,
  UnitPrice NUMERIC(10,2) NOT NULL,
  VatRate NUMERIC(4,1),
  InStock INTEGER,
  Priority SMALLINT,
  Discontinued SMALLINT
);
CREATE TABLE Orders (
  OrderNo INTEGER NOT NULL PRIMARY KEY,
  CustomerNo INTEGER NOT NULL,
  OrderDate DATE NOT NULL,
  Status CHAR(1) NOT NULL,
  DeliveryDate DATE,
  Total NUMERIC(12,2),
  Notes VARCHAR(200),
  LastLineNo INTEGER
);
CREATE TABLE OrderLines (
  OrderNo INTEGER NOT NULL,
  LineNo SMALLINT NOT NULL,
  ProductCode VARCHAR(12) NOT NULL,
  Quantity INTEGER NOT NULL,
  UnitPrice NUMERIC(10,2),
  Amount NUMERIC(12,2),
  PRIMARY KEY (OrderNo, LineNo)
);
INSERT INTO Customers (CustomerNo, Name, CustomerType, Email, Phone, CreditLimit, Active, Since,
  Street, PostCode, City, Country)
  VALUES (1001, 'Bakkerij de Korenschoof', 'R', 'info@korenschoof.example', '020-5550101', 2500.00, 1,
  '2019-03-01', 'Prinsengracht 12', '1015 DV', 'Amsterdam', 'Netherlands');
INSERT INTO Customers (CustomerNo, Name, CustomerType, Email, Phone, CreditLimit, Active, Since,
  Street, PostCode, City, Country)
  VALUES (1002, 'Groothandel Noord BV', 'W', 'inkoop@noord.example', '050-5550202', 20000.00, 1,
  '2020-06-15', 'Industrieweg 4', '9723 AB', 'Groningen', 'Netherlands');
INSERT INTO Customers (CustomerNo, Name, CustomerType, Email, Phone, CreditLimit, Active, Since,
  Street, PostCode, City, Country)
  VALUES (1003, 'O''Brien Catering', 'R', 'orders@obrien.example', '+353 1 555 0303', 1000.00, 1,
  '2022-11-20', 'Dame Street 7', 'D02', 'Dublin', 'Ireland');
INSERT INTO Products (ProductCode, Description, UnitPrice, VatRate, InStock, Priority, Discontinued)
  VALUES ('FLOUR25', 'Wheat flour, 25 kg bag', 18.50, 9.0, 140, 0, 0);
INSERT INTO Products (ProductCode, Description, UnitPrice, VatRate, InStock, Priority, Discontinued)
  VALUES ('YEAST1', 'Fresh yeast, 1 kg', 4.25, 9.0, 60, 1, 0);
INSERT INTO Products (ProductCode, Description, UnitPrice, VatRate, InStock, Priority, Discontinued)
  VALUES ('OVEN-M', 'Deck oven, medium', 4850.00, 21.0, 2, 2, 0);
INSERT INTO Orders (OrderNo, CustomerNo, OrderDate, Status, DeliveryDate, Total, Notes, LastLineNo)
  VALUES (5001, 1001, '2024-02-12', 'S', '2024-02-14', 101.00, 'Back door', 2);
INSERT INTO Orders (OrderNo, CustomerNo, OrderDate, Status, DeliveryDate, Total, Notes, LastLineNo)
  VALUES (5002, 1002, '2024-03-03', 'C', NULL, 4850.00, NULL, 1);
INSERT INTO OrderLines (OrderNo, LineNo, ProductCode, Quantity, UnitPrice, Amount)
  VALUES (5001, 1, 'FLOUR25', 4, 18.50, 74.00);
INSERT INTO OrderLines (OrderNo, LineNo, ProductCode, Quantity, UnitPrice, Amount)
  VALUES (5001, 2, 'YEAST1', 6, 4.50, 27.00);
INSERT INTO OrderLines (OrderNo, LineNo, ProductCode, Quantity, UnitPrice, Amount)
  VALUES (5002, 1, 'OVEN-M', 1, 4850.00, 4850.00)
