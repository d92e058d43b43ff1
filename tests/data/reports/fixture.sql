-- The small business the golden reports run on (SQL run on a new data folder, in the form both
-- engines read).
INSERT INTO "Employees" ("EmployeeID", "FirstName", "LastName", "Category", "HomePhone", "CellPhone") VALUES
    ('Ann', 'Ann', 'Lee', 'Kitchen', '555-0101', '555-0201'),
    ('Bob', 'Bob', 'Ray', 'Bar', '555-0102', NULL),
    ('Cid', 'Cid', 'Moe', 'Kitchen', NULL, '555-0203'),
    ('kitchen', 'Lower', 'Case', 'kitchen', NULL, NULL);
INSERT INTO "EmployeeTime" ("EmployeeID", "StartTime", "EndTime") VALUES
    ('Ann', '2024-05-06 08:00:00.000', '2024-05-06 16:00:00.000'),
    ('Ann', '2024-05-07 08:00:00.000', '2024-05-07 12:30:00.000'),
    ('Bob', '2024-05-06 16:00:00.000', '2024-05-06 22:00:00.000'),
    ('Ann', '2024-05-12 09:00:00.000', '2024-05-12 13:00:00.000'),
    ('Ann', '2024-05-05 10:00:00.000', '2024-05-05 11:00:00.000'),
    ('Bob', '2024-05-13 09:00:00.000', '2024-05-13 10:00:00.000');
