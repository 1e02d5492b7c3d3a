-- The set entries with their material: its name and unit, and the norm of one entry
-- (EntryNormaSum: the entry's quantity times the material's norm) in the material's norm currency
-- (EntryNormaCurrency, Null when the material has none or is missing).
SELECT se.[ID], se.[ProductArticul], se.[EntryArticul], se.[Quantity], se.[PosUnit], se.[UnitQuantity], se.[ProductUnit],
    m.[Name] AS [EntryName], m.[MeasureUnit] AS [EntryUnit], m.[Norma] AS [EntryNorma],
    m.[NormaCurrency] AS [EntryNormaCurrency],
    Nz(se.[Quantity], 0) * Nz(m.[Norma], 0) AS [EntryNormaSum],
    Format(Nz(se.[Quantity], 0) * Nz(m.[Norma], 0), '0.00') & (' ' + m.[NormaCurrency]) AS [EntryNormaStr]
FROM [SetEntries] AS se LEFT JOIN [Products] AS m ON se.[EntryArticul] = m.[Articul]
