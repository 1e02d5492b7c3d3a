-- The catalogue with its display columns: the group's name, the service flag as text and the norm
-- with its currency. An outer join on the products only, so that the catalogue can edit through
-- this query.
SELECT p.*,
    g.[Name] AS [GroupName],
    IIf(p.[IsService] = True, 'Да', 'Нет') AS [IsServiceStr],
    Format(Nz(p.[Norma], 0), '0.00') & (' ' + p.[NormaCurrency]) AS [NormaStr]
FROM [Products] AS p LEFT JOIN [ProductGroups] AS g ON p.[GroupID] = g.[ID]
