-- Bonus transfers with the names of the two clients and the two salons.
SELECT bt.[ID], bt.[ClientFromID], bt.[ClientToID], bt.[OfficeFromID], bt.[OfficeToID], bt.[Count], bt.[CreateDate],
    cf.[NameForList] AS [ClientFromName], ct.[NameForList] AS [ClientToName],
    ofr.[Name] AS [OfficeFromName], oto.[Name] AS [OfficeToName]
FROM ((([BonusTransfers] AS bt LEFT JOIN [ClientsQuery] AS cf ON bt.[ClientFromID] = cf.[ID])
    LEFT JOIN [ClientsQuery] AS ct ON bt.[ClientToID] = ct.[ID])
    LEFT JOIN [Offices] AS ofr ON bt.[OfficeFromID] = ofr.[ID])
    LEFT JOIN [Offices] AS oto ON bt.[OfficeToID] = oto.[ID]
