-- The clients with the names the program shows: NameForList in lists, boxes and the journal's
-- title, FullName on documents. One table, so that the clients journal can edit through it.
SELECT c.*,
    Trim(c.[LastName] & (' ' + c.[FirstName]) & (' ' + c.[Patronymic])) AS [NameForList],
    Trim(c.[LastName] & (' ' + c.[FirstName]) & (' ' + c.[Patronymic])) AS [FullName]
FROM [Clients] AS c
