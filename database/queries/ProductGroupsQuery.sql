-- The product groups for the group tree and the lists: Image is the picture in the shared image
-- list (the selected picture is Image + 1), NameForList the name shown in lists. The system
-- groups an import makes carry the parent -1; they are shown as root groups.
SELECT g.[ID], g.[Name], IIf(g.[ParentID] = -1 OR g.[ParentID] = 0, Null, g.[ParentID]) AS [ParentID],
    Nz(g.[ImageID], 0) AS [Image], g.[Name] AS [NameForList],
    g.[ProductsOnly], g.[ServicesOnly], g.[IsSystem]
FROM [ProductGroups] AS g
