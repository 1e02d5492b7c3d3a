-- The places of stock with the name shown in the invoice form's lists.
SELECT pl.*, pl.[Name] AS [NameForList]
FROM [Places] AS pl
