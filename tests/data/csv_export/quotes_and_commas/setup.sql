INSERT INTO Categories (Category, Description, Color) VALUES ('Kitchen', 'He said "hi", ok', 255);
INSERT INTO Categories (Category, Description, Color) VALUES ('Bar', NULL, -3);
INSERT INTO Categories (Category, Description, Color) VALUES ('Floor', '', 0);
