-- The client cards with their type's name, for the cards page of the client editor.
SELECT cc.[ID], cc.[ClientID], cc.[CardNumber], cc.[TypeID], ct.[Name] AS [TypeName],
    cc.[CreateDate], cc.[CloseDate], cc.[IsClosed], cc.[AccumSum], cc.[Debit2], cc.[Debit], cc.[PreAccumSum]
FROM [ClientCards] AS cc LEFT JOIN [CardsType] AS ct ON cc.[TypeID] = ct.[ID]
