-- The employees with their position and qualification names: FullName on documents, NameForList
-- in lists and the journal's title. The names come from subqueries over the one table, so that
-- the staff journal can edit the employees through this query.
SELECT e.*,
    Trim(e.[LastName] & (' ' + e.[FirstName]) & (' ' + e.[Patronymic])) AS [FullName],
    (SELECT j.[Name] FROM [Jobs] AS j WHERE j.[ID] = e.[JobID]) AS [JobName],
    (SELECT q.[Name] FROM [Qualifications] AS q WHERE q.[ID] = e.[QualificationID]) AS [QualificationName],
    Trim(e.[LastName] & (' ' + e.[FirstName])) AS [NameForList]
FROM [Employees] AS e
