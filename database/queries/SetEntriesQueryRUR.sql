-- The set entries in roubles at this month's rates: EntryNormaSumRUR is an entry's norm converted
-- from its material's norm currency, ProductNormaRate the rate of the norm currency of the product
-- whose set it is (1 for roubles, 0 when the month has no rate). ProductID names that product.
SELECT q.[ID], q.[ProductArticul], q.[EntryArticul], p.[ID] AS [ProductID], q.[EntryNormaSum], q.[EntryNormaCurrency],
    q.[EntryNormaSum] * IIf(Nz(q.[EntryNormaCurrency], '') = '' OR q.[EntryNormaCurrency] = 'RUR', 1,
        Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = Month(Date()) AND cr.[Year] = Year(Date()) AND cr.[Currency] = q.[EntryNormaCurrency]), 0)) AS [EntryNormaSumRUR],
    IIf(Nz(p.[NormaCurrency], '') = '' OR p.[NormaCurrency] = 'RUR', 1,
        Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = Month(Date()) AND cr.[Year] = Year(Date()) AND cr.[Currency] = p.[NormaCurrency]), 0)) AS [ProductNormaRate]
FROM [SetEntriesQuery] AS q INNER JOIN [Products] AS p ON q.[ProductArticul] = p.[Articul]
