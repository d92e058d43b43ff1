INSERT INTO Employees (EmployeeID, FirstName, MinimumHours, Password, Level, PasswordLastChanged) VALUES ('Ann', 'Ann "Annie"', 20, '$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g', 'A', '2024-03-05');
INSERT INTO Employees (EmployeeID, Password, Level, PasswordLastChanged) VALUES ('Bob', 'clear1', NULL, NULL);
