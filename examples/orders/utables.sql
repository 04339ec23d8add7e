-- The example's rows: sample customers, products and orders, the first numbers of SEQNUM, the
-- company heading of reports, and the user ADMIN with the rights to every table. Run after
-- varo.sql (the tables, generated from model.yaml by varo-model sql) when VARO creates the database;
-- log: utables.log. Passwords are stored upper-cased, as the login dialog compares them.
-- Products.Priority holds the position of the item in the Priority code list (0 High, 1 Normal,
-- 2 Low); new customers and orders take their numbers from SEQNUM, new order lines from
-- Orders.LastLineNo.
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
  VALUES (5002, 1, 'OVEN-M', 1, 4850.00, 4850.00);
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Customers', 1004);
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Orders', 5003);
INSERT INTO Company (Name, Address) VALUES ('VARO Orders Example', 'Keizersgracht 1, Amsterdam');
INSERT INTO UserIds (User_Id, NPassword, Staff_Name, Start_up_File, User_Status, INI_File, on_exit_run)
  VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Customers', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Products', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Orders', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'OrderLines', 'Yes', 'Yes');
