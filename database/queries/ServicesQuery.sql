-- One row per service card for the service journal: the card's time, its client (and, on an
-- inner sale, the employee who bought) and the total of its lines; a card without lines has the
-- total 0.
SELECT sm.[ID] AS [Number], sm.[Time], c.[NameForList] AS [Client], Nz((SELECT Sum(sl.[Income]) FROM [Sales] AS sl WHERE sl.[Number] = sm.[ID]), 0) AS [TotalIncome], e.[NameForList] AS [ClientEmployee], sm.[ClientID], sm.[ClientEmployeeID], sm.[EmployeeID]
FROM ([SalesMaster] AS sm LEFT JOIN [ClientsQuery] AS c ON sm.[ClientID] = c.[ID]) LEFT JOIN [EmployeesQuery] AS e ON sm.[ClientEmployeeID] = e.[ID]
