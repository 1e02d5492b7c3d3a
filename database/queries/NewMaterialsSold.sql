-- The material lines of the service cards that no invoice has taken yet.
SELECT s.[ProductArticul], s.[Quantity] AS [TotalQuantity], s.[Income], s.[Time], s.[ID] AS [SaleID]
FROM [Sales] AS s
WHERE s.[IsMaterial] = True AND s.[TransferID] Is Null
