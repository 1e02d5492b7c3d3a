-- One row per service card (a visit, also one booked ahead) for the booking journal: the client's
-- list name, the kind of service, and the sums and counts of the card's service and goods lines.
-- A card without lines (CountSales 0) is a booking.
SELECT sm.[ID], sm.[Time], sm.[ClientID], cq.[NameForList] AS [ClientNameForList], sm.[EmployeeID], ot.[Name] AS [ProductName], sm.[Duration], sm.[Comments],
    (SELECT Sum(r.[Income]) FROM [SalesReportQuery] AS r WHERE r.[Number] = sm.[ID] AND r.[IsService] = True) AS [SumServiceIncome],
    (SELECT Sum(r.[Income]) FROM [SalesReportQuery] AS r WHERE r.[Number] = sm.[ID] AND r.[IsService] = False) AS [SumProductIncome],
    (SELECT Count(*) FROM [Sales] AS s WHERE s.[Number] = sm.[ID]) AS [CountSales],
    (SELECT Count(*) FROM [SalesReportQuery] AS r WHERE r.[Number] = sm.[ID] AND r.[IsService] = True) AS [CountService],
    (SELECT Count(*) FROM [SalesReportQuery] AS r WHERE r.[Number] = sm.[ID] AND r.[IsService] = False) AS [CountProduct]
FROM ([SalesMaster] AS sm LEFT JOIN [ClientsQuery] AS cq ON sm.[ClientID] = cq.[ID]) LEFT JOIN [Products] AS ot ON sm.[OrderTypeID] = ot.[ID]
