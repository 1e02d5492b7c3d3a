-- The staff working on each day with the names the booking journal puts over their columns;
-- the columns come in the order of this query (by job, then by name).
SELECT wd.[Day], wd.[EmployeeID], wd.[SessionID], eq.[NameForList], eq.[Code], eq.[JobName]
FROM [WorkDays] AS wd INNER JOIN [EmployeesQuery] AS eq ON wd.[EmployeeID] = eq.[ID]
ORDER BY eq.[JobName], eq.[NameForList]
