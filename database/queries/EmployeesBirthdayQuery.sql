-- Each employee still at work with a birthday and the date of the next one, today included.
SELECT e.[ID],
    IIf(DateSerial(Year(Date()), Month(e.[Birthday]), Day(e.[Birthday])) < Date(),
        DateSerial(Year(Date()) + 1, Month(e.[Birthday]), Day(e.[Birthday])),
        DateSerial(Year(Date()), Month(e.[Birthday]), Day(e.[Birthday]))) AS [ClosestBirthday]
FROM [Employees] AS e
WHERE e.[Birthday] Is Not Null AND e.[DismissDate] Is Null
