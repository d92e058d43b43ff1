INSERT INTO Employees (EmployeeID, Password) VALUES ('Ann', '$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g');
INSERT INTO Employees (EmployeeID, Password) VALUES ('Bob', 'clear1');
