-- The materials of the services sold on stored cards that no invoice has taken yet: one row per
-- material of each service line, with the quantity used (the line's quantity times the set's
-- quantity). Lines that only carry the contents of a certificate (operation 10) are services not
-- yet given and use no material.
SELECT se.[EntryArticul], s.[Quantity] * se.[Quantity] AS [TotalQuantity], s.[Time], s.[ID] AS [SaleID], s.[ProductArticul]
FROM ([SalesOfStoredCards] AS s INNER JOIN [Products] AS p ON s.[ProductArticul] = p.[Articul])
    INNER JOIN [SetEntries] AS se ON se.[ProductArticul] = s.[ProductArticul]
WHERE p.[IsService] = True AND s.[TransferID] Is Null AND s.[CertificateOperation] <> 10
