-- The tables VARO itself uses: users and their rights, per-user preferences, sequence numbers and
-- the company heading of reports. Run after varo.sql when VARO creates the database; log:
-- utables.log. Passwords are stored upper-cased, as the login dialog compares them.
CREATE TABLE UserIds (
  User_Id VARCHAR(30) NOT NULL PRIMARY KEY,
  NPassword VARCHAR(30) NOT NULL,
  Staff_Name VARCHAR(60),
  Start_up_File VARCHAR(200),
  User_Status VARCHAR(20),
  INI_File VARCHAR(200),
  on_exit_run VARCHAR(200)
);
CREATE TABLE URIGHTS (
  USER_ID VARCHAR(30) NOT NULL,
  TABLE_NAME VARCHAR(64) NOT NULL,
  USTORE VARCHAR(3),
  UDELETE VARCHAR(3),
  PRIMARY KEY (USER_ID, TABLE_NAME)
);
CREATE TABLE User_Preferences (
  USER_ID VARCHAR(30) NOT NULL,
  Pref_Name VARCHAR(40) NOT NULL,
  Pref_Setting VARCHAR(40),
  PRIMARY KEY (USER_ID, Pref_Name)
);
CREATE TABLE SEQNUM (
  TABLENAME VARCHAR(40) NOT NULL PRIMARY KEY,
  NEXTID INTEGER
);
CREATE TABLE Company (
  Name VARCHAR(60),
  Address VARCHAR(200)
);
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Customers', 1004);
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Orders', 5003);
INSERT INTO Company (Name, Address) VALUES ('VARO Orders Example', 'Keizersgracht 1, Amsterdam');
INSERT INTO UserIds (User_Id, NPassword, Staff_Name, Start_up_File, User_Status, INI_File, on_exit_run)
  VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Customers', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Products', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'Orders', 'Yes', 'Yes');
INSERT INTO URIGHTS (USER_ID, TABLE_NAME, USTORE, UDELETE) VALUES ('ADMIN', 'OrderLines', 'Yes', 'Yes');
