-- Every line of every invoice that is not a draft, with its header's time, day (the date part of
-- the time), places and stocktaking flag: the movements from which stock balances are rebuilt.
-- EntryPrice is what the line adds to the value of the stock, in its currency; GroupID the
-- product's group.
SELECT td.[ID], td.[TransferID], td.[ProductArticul], td.[Quantity], td.[Price], td.[Currency], td.[PosUnit], td.[UnitQuantity], td.[ProductUnit],
    Nz(td.[Price], 0) * Nz(td.[Quantity], 0) AS [EntryPrice],
    t.[Time], DateSerial(Year(t.[Time]), Month(t.[Time]), Day(t.[Time])) AS [Day],
    t.[FromID], t.[ToID], t.[IsStocktaking], t.[TypeID], t.[EmployeeID],
    (SELECT p.[GroupID] FROM [Products] AS p WHERE p.[Articul] = td.[ProductArticul]) AS [GroupID]
FROM [TransfersDetails] AS td INNER JOIN [Transfers] AS t ON td.[TransferID] = t.[ID]
WHERE t.[IsDraft] = False
