INSERT INTO Messages (EmployeeID, MessageTimeStamp, Message, Read) VALUES ('Ann', '2024-05-06 07:08:09.123', 'Hi', 1);
INSERT INTO Messages (EmployeeID, MessageTimeStamp, Message, Read) VALUES ('Bob', '2024-05-06 07:08:00.000', NULL, 0);
