-- Sale lines of products with their norms, for the salary pages: Day, Month and Year of the
-- sale (the month and year select the currency rate of the norm) and the norm of the line
-- (TotalNorma, in the norm's currency).
SELECT s.[ID], s.[Number], s.[Time], s.[AccountingDate], s.[EmployeeID], s.[ClientID], s.[ProductArticul], s.[Quantity], s.[Income], p.[ID] AS [ProductID], p.[Name] AS [ProductName], p.[GroupID], p.[TypeID], p.[IsService], p.[Norma], p.[NormaCurrency], Day(s.[Time]) AS [Day], Month(s.[Time]) AS [Month], Year(s.[Time]) AS [Year], Nz(p.[Norma], 0) * Nz(s.[Quantity], 0) AS [TotalNorma]
FROM [Sales] AS s INNER JOIN [Products] AS p ON s.[ProductArticul] = p.[Articul]
