-- One row per product with its prices and its norm also in roubles at this month's rate of the
-- norm's currency (NormaRate; 0 when the month has no rate, so NormaRUR is then 0). Price
-- formation and the price lists pick a price column of this query by name.
SELECT p.[ID], p.[Articul], p.[Name], p.[GroupID], p.[TypeID], p.[IsService], p.[IsObsolete], p.[MeasureUnit],
    p.[Price], p.[PriceCurrency], p.[InnerPrice], p.[ToSalary], p.[InnerToSalary],
    p.[Norma], p.[NormaCurrency],
    IIf(Nz(p.[NormaCurrency], '') = '' OR p.[NormaCurrency] = 'RUR', 1,
        Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = Month(Date()) AND cr.[Year] = Year(Date()) AND cr.[Currency] = p.[NormaCurrency]), 0)) AS [NormaRate],
    Nz(p.[Norma], 0) * IIf(Nz(p.[NormaCurrency], '') = '' OR p.[NormaCurrency] = 'RUR', 1,
        Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = Month(Date()) AND cr.[Year] = Year(Date()) AND cr.[Currency] = p.[NormaCurrency]), 0)) AS [NormaRUR],
    p.[Price] AS [PriceRUR]
FROM [Products] AS p
