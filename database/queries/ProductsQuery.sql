-- The catalogue with its display columns: the group's name, the service flag as text and the norm
-- with its currency. The group's name comes from a subquery over the one table, so that the
-- catalogue can edit the products through this query.
SELECT p.*,
    (SELECT g.[Name] FROM [ProductGroups] AS g WHERE g.[ID] = p.[GroupID]) AS [GroupName],
    IIf(p.[IsService] = True, 'Да', 'Нет') AS [IsServiceStr],
    Format(Nz(p.[Norma], 0), '0.00') & (' ' + p.[NormaCurrency]) AS [NormaStr]
FROM [Products] AS p
