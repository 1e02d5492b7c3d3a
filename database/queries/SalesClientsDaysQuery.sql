-- The days on which each client had a visit with at least one sale line, grouped by client and,
-- within a client, latest day first (the client visits page walks a client's history backwards).
SELECT DISTINCT sm.[ClientID], DateSerial(Year(sm.[Time]), Month(sm.[Time]), Day(sm.[Time])) AS [Day]
FROM [SalesMaster] AS sm
WHERE EXISTS (SELECT * FROM [Sales] AS s WHERE s.[Number] = sm.[ID])
ORDER BY sm.[ClientID], DateSerial(Year(sm.[Time]), Month(sm.[Time]), Day(sm.[Time])) DESC
