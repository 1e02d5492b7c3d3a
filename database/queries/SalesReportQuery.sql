-- Sale lines with their product and the serving employee's job. UnitQuantity and PosUnit are the
-- quantity and unit as entered, falling back to the quantity in the product's own unit for lines
-- entered in that unit. Special lines (bonus, discount, corrections) have no product row and
-- come with a Null product.
SELECT s.[ID], s.[Number], s.[LineNumber], s.[ParentID], s.[Time], s.[AccountingDate], s.[ClientID], s.[EmployeeID], s.[ClientEmployeeID], s.[ProductArticul], s.[Quantity], Nz(s.[UnitQuantity], s.[Quantity]) AS [UnitQuantity], Nz(s.[PosUnit], p.[MeasureUnit]) AS [PosUnit], s.[Income], s.[TransferID], p.[ID] AS [ProductID], p.[Name] AS [ProductName], p.[TypeID], p.[IsService], p.[GroupID], e.[JobID]
FROM ([Sales] AS s LEFT JOIN [Products] AS p ON s.[ProductArticul] = p.[Articul]) LEFT JOIN [Employees] AS e ON s.[EmployeeID] = e.[ID]
