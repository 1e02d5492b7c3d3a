-- The positions offered on the employee's work page, by name.
SELECT j.[ID], j.[Name]
FROM [Jobs] AS j
ORDER BY j.[Name]
