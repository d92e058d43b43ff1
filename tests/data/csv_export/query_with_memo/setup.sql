INSERT INTO Categories (Category, Description, Color) VALUES ('Kitchen', 'Food', 1);
INSERT INTO Categories (Category, Description, Color) VALUES ('Bar', 'Drinks', 2);
