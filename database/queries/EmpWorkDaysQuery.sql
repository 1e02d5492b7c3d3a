-- The working days of the staff as their service cards show them: one row per day and master with
-- a visit, in the shift of that weekday (1 Monday to Friday, 2 Saturday and Sunday). It has exactly
-- the columns of [WorkDays], in their order, so that the work days can be rebuilt from it.
SELECT DISTINCT DateSerial(Year(sm.[Time]), Month(sm.[Time]), Day(sm.[Time])) AS [Day], sm.[EmployeeID],
    IIf(Weekday(sm.[Time]) = 1 OR Weekday(sm.[Time]) = 7, 2, 1) AS [SessionID]
FROM [SalesMaster] AS sm
WHERE sm.[Time] Is Not Null AND EXISTS (SELECT * FROM [Employees] AS e WHERE e.[ID] = sm.[EmployeeID])
