-- The material lines of the stored service cards that no invoice has taken yet.
SELECT s.[ProductArticul], s.[Quantity] AS [TotalQuantity], s.[Income], s.[Time], s.[ID] AS [SaleID]
FROM [SalesOfStoredCards] AS s
WHERE s.[IsMaterial] = True AND s.[TransferID] Is Null
