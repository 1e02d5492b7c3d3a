-- Lines of the transfer invoices that are not drafts, with their header and the unit price in
-- roubles (EntryPriceR) at the rate of the invoice's month; a price without a rate counts as 0.
SELECT td.[ID], td.[TransferID], td.[ProductArticul], td.[Quantity], td.[Price], td.[Currency], t.[Time], DateSerial(Year(t.[Time]), Month(t.[Time]), Day(t.[Time])) AS [Day], t.[FromID], t.[ToID], t.[IsStocktaking],
    IIf(Nz(td.[Currency], '') = '' OR td.[Currency] = 'RUR', td.[Price],
        td.[Price] * Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = Month(t.[Time]) AND cr.[Year] = Year(t.[Time]) AND cr.[Currency] = td.[Currency]), 0)) AS [EntryPriceR]
FROM [TransfersDetails] AS td INNER JOIN [Transfers] AS t ON td.[TransferID] = t.[ID]
WHERE Nz(t.[IsDraft], False) = False
