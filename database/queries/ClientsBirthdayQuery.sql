-- Each client with a birthday and the date of the next one, today included.
SELECT c.[ID],
    IIf(DateSerial(Year(Date()), Month(c.[Birthday]), Day(c.[Birthday])) < Date(),
        DateSerial(Year(Date()) + 1, Month(c.[Birthday]), Day(c.[Birthday])),
        DateSerial(Year(Date()), Month(c.[Birthday]), Day(c.[Birthday]))) AS [ClosestBirthday]
FROM [Clients] AS c
WHERE c.[Birthday] Is Not Null
