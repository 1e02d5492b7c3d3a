-- The lines of SalarySalesQuery with the norm converted into roubles (TotalNormaR) at the rate of
-- the sale's month; a norm without a rate for its month counts as 0, as the currency cache does.
SELECT q.[ID], q.[Number], q.[Time], q.[AccountingDate], q.[EmployeeID], q.[ClientID], q.[ProductArticul], q.[Quantity], q.[Income], q.[ProductID], q.[ProductName], q.[GroupID], q.[TypeID], q.[IsService], q.[Norma], q.[NormaCurrency], q.[Day], q.[Month], q.[Year], q.[TotalNorma],
    IIf(Nz(q.[NormaCurrency], '') = '' OR q.[NormaCurrency] = 'RUR', q.[TotalNorma],
        q.[TotalNorma] * Nz((SELECT TOP 1 cr.[Rate] FROM [CurrencyRates] AS cr WHERE cr.[Month] = q.[Month] AND cr.[Year] = q.[Year] AND cr.[Currency] = q.[NormaCurrency]), 0)) AS [TotalNormaR]
FROM [SalarySalesQuery] AS q
