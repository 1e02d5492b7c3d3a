-- The lines of the service cards with what the journal and the card show beside them.
-- ProductType is the line's category: 1 service, 2 goods, 3 certificate or deposit, 4 special
-- line (bonus, discount and corrections: products of type 50), which the card keeps out of its
-- ordinary numbering and of the base of its discount. ImageID picks the journal's picture;
-- CertificateNr is the number of the certificate or deposit the line issues, pays with or is
-- included in.
SELECT s.*, p.[Name] AS [ProductName], p.[TypeID] AS [ProductTypeID], IIf(p.[TypeID] = 50, 4, IIf(p.[IsService] = True, 1, IIf(p.[TypeID] = 60 OR p.[TypeID] = 70, 3, 2))) AS [ProductType], IIf(p.[TypeID] = 50, 6, IIf(p.[TypeID] = 60 OR p.[TypeID] = 70, 8, IIf(p.[IsService] = True, 1, 0))) AS [ImageID], Trim(e.[LastName] & ' ' & e.[FirstName] & ' ' & e.[Patronymic]) AS [EmployeeFullName], ct.[Number] AS [CertificateNr]
FROM (([Sales] AS s LEFT JOIN [Products] AS p ON s.[ProductArticul] = p.[Articul]) LEFT JOIN [Employees] AS e ON s.[EmployeeID] = e.[ID]) LEFT JOIN [Certificates] AS ct ON s.[CertificateID] = ct.[ID]
