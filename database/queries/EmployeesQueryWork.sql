-- The employees who still work (no dismissal date): the masters and responsible persons offered
-- on the service card and the invoice form.
SELECT eq.*
FROM [EmployeesQuery] AS eq
WHERE eq.[DismissDate] Is Null
