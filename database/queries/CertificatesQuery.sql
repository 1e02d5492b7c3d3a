-- Certificates and deposits with what is left on them. A deposit (TypeID 70) is one row: Rest is
-- the money left, the sum of its lines' operation times transfer sum over 70, and ProductArticul
-- is Null (usable for anything). A certificate is one row per service it holds: Rest is what is
-- left of that service, the sum of operation times quantity of its lines with that articul over
-- 10 (contents and included services add, payments subtract); a certificate without contents is
-- one row with Rest 0.
SELECT DISTINCT c.[ID], c.[Number], c.[TypeID], 'Сертификат' AS [TypeName],
    c.[ClientID], (SELECT cq.[NameForList] FROM [ClientsQuery] AS cq WHERE cq.[ID] = c.[ClientID]) AS [ClientName],
    c.[StartDate], c.[EndDate], c.[IsUnlimitedLifeTime], c.[IsClosed], c.[IsCredit], c.[IsGift], c.[SalesNumber],
    sl.[ProductArticul], (SELECT p.[Name] FROM [Products] AS p WHERE p.[Articul] = sl.[ProductArticul]) AS [ProductName],
    Nz((SELECT Sum(s.[CertificateOperation] * s.[Quantity]) FROM [Sales] AS s WHERE s.[CertificateID] = c.[ID] AND s.[ProductArticul] = sl.[ProductArticul]), 0) / 10 AS [Rest]
FROM [Certificates] AS c INNER JOIN [Sales] AS sl ON sl.[CertificateID] = c.[ID]
WHERE c.[TypeID] <> 70 AND (sl.[CertificateOperation] = 10 OR sl.[CertificateOperation] = -10)
UNION ALL
SELECT c.[ID], c.[Number], c.[TypeID], IIf(c.[TypeID] = 70, 'Депозит', 'Сертификат') AS [TypeName],
    c.[ClientID], (SELECT cq.[NameForList] FROM [ClientsQuery] AS cq WHERE cq.[ID] = c.[ClientID]) AS [ClientName],
    c.[StartDate], c.[EndDate], c.[IsUnlimitedLifeTime], c.[IsClosed], c.[IsCredit], c.[IsGift], c.[SalesNumber],
    Null AS [ProductArticul], Null AS [ProductName],
    Nz((SELECT Sum(s.[CertificateOperation] * s.[CertificateTransferSum]) FROM [Sales] AS s WHERE s.[CertificateID] = c.[ID]), 0) / 70 AS [Rest]
FROM [Certificates] AS c
WHERE c.[TypeID] = 70
UNION ALL
SELECT c.[ID], c.[Number], c.[TypeID], 'Сертификат' AS [TypeName],
    c.[ClientID], (SELECT cq.[NameForList] FROM [ClientsQuery] AS cq WHERE cq.[ID] = c.[ClientID]) AS [ClientName],
    c.[StartDate], c.[EndDate], c.[IsUnlimitedLifeTime], c.[IsClosed], c.[IsCredit], c.[IsGift], c.[SalesNumber],
    Null AS [ProductArticul], Null AS [ProductName], 0 AS [Rest]
FROM [Certificates] AS c
WHERE c.[TypeID] <> 70 AND NOT EXISTS (SELECT * FROM [Sales] AS s WHERE s.[CertificateID] = c.[ID] AND (s.[CertificateOperation] = 10 OR s.[CertificateOperation] = -10))
