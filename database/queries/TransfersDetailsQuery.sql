-- The invoice lines with the product's name and unit and the line's sum. The names come from
-- subqueries, so that the invoice form can add, change and delete lines through this query.
SELECT td.*,
    (SELECT p.[Name] FROM [Products] AS p WHERE p.[Articul] = td.[ProductArticul]) AS [ProductName],
    (SELECT p.[MeasureUnit] FROM [Products] AS p WHERE p.[Articul] = td.[ProductArticul]) AS [MeasureUnit],
    Nz(td.[Price], 0) * Nz(td.[Quantity], 0) AS [LineSum]
FROM [TransfersDetails] AS td
