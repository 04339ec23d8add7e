-- The users, rights and other tables of VARO for the example with logins.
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
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Customers', 1004);
INSERT INTO SEQNUM (TABLENAME, NEXTID) VALUES ('Orders', 5003);
INSERT INTO UserIds VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '');
INSERT INTO UserIds VALUES ('CLERK', 'CLERK', 'Order clerk', 'EDIT Orders', 'Allowed', 'clerk.ini', '');
INSERT INTO UserIds VALUES ('GUEST', 'GUEST', 'Visitor', '', 'allowed', '', '');
INSERT INTO UserIds VALUES ('BLOCKED', 'BLOCKED', 'Former employee', '', 'Denied', '', '');
INSERT INTO UserIds VALUES ('OLDHAND', 'OLDHAND', 'Retired', '', 'Inactive', '', '');
INSERT INTO UserIds VALUES ('ODDONE', 'ODDONE', 'Unknown', '', 'Pending', '', '');
INSERT INTO URIGHTS VALUES ('ADMIN', 'Customers', 'Yes', 'Yes');
INSERT INTO URIGHTS VALUES ('ADMIN', 'Products', 'Yes', 'Yes');
INSERT INTO URIGHTS VALUES ('ADMIN', 'Orders', 'Yes', 'Yes');
INSERT INTO URIGHTS VALUES ('ADMIN', 'OrderLines', 'Yes', 'Yes');
INSERT INTO URIGHTS VALUES ('CLERK', 'Customers', 'YES', 'No');
INSERT INTO URIGHTS VALUES ('CLERK', 'Orders', 'yes', 'no');
INSERT INTO URIGHTS VALUES ('CLERK', 'OrderLines', 'Yes', 'No')
