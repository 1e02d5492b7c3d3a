-- Every line of every invoice that is not a draft, with its header's time, day (the date part of
-- the time), places and stocktaking flag: the movements from which stock balances are rebuilt.
SELECT td.[ID], td.[TransferID], td.[ProductArticul], td.[Quantity], td.[Price], td.[Currency], td.[PosUnit], td.[UnitQuantity], td.[ProductUnit],
    t.[Time], DateSerial(Year(t.[Time]), Month(t.[Time]), Day(t.[Time])) AS [Day],
    t.[FromID], t.[ToID], t.[IsStocktaking], t.[TypeID], t.[EmployeeID]
FROM [TransfersDetails] AS td INNER JOIN [Transfers] AS t ON td.[TransferID] = t.[ID]
WHERE t.[IsDraft] = False
