-- The rows of the users, rights and sequence tables for the example with logins. Run after
-- varo.sql, which creates those tables (generated from model.yaml by varo-model sql) when VARO
-- creates the database; log: utables.log. Passwords are stored upper-cased, as the login dialog
-- compares them.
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
