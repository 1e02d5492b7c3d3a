-- Certificates and deposits whose end is to be reminded of: open, with a holder and an end date
-- not passed yet, and without a certificate-ending reminder (type 400) already made for them;
-- the start-up keeps those whose end date lies within "%certificates_plus%" days.
SELECT c.[ID], c.[ClientID], c.[EndDate], c.[Number], c.[TypeID]
FROM [Certificates] AS c
WHERE c.[IsClosed] = False AND c.[IsUnlimitedLifeTime] = False AND c.[EndDate] Is Not Null
    AND c.[EndDate] >= Date() AND c.[ClientID] > 0
    AND NOT EXISTS (SELECT * FROM [Reminders] AS r WHERE r.[TypeID] = 400 AND r.[ObjID] = c.[ID])
