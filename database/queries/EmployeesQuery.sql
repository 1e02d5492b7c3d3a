-- The employees with their position and qualification names: FullName on documents, NameForList
-- in lists and the journal's title. The lookups are outer joins on the employees, so that the staff
-- journal can edit the employees through this query.
SELECT e.*,
    Trim(e.[LastName] & (' ' + e.[FirstName]) & (' ' + e.[Patronymic])) AS [FullName],
    j.[Name] AS [JobName],
    q.[Name] AS [QualificationName],
    Trim(e.[LastName] & (' ' + e.[FirstName])) AS [NameForList]
FROM ([Employees] AS e LEFT JOIN [Jobs] AS j ON e.[JobID] = j.[ID])
    LEFT JOIN [Qualifications] AS q ON e.[QualificationID] = q.[ID]
