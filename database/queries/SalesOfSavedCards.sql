-- The lines of the service cards their users saved, which the stock counts as sold wherever another
-- card's sale is checked against it: a card whose header is written, or a card of the older
-- single-form window, which has no header but always writes its lines with the card's time. A new
-- card saved by its user stays counted while its form is still open (after a refused cheque, say).
-- What its user has not saved is no sale: the lines of a new card whose header is not written,
-- which have no time either, and a new card whose header its form wrote only for a computation
-- (the master's salary), which says so in [Locks] ("new reserv N computed") until its user saves
-- it. The automatic invoices take less (SalesOfStoredCards): no card still being composed.
SELECT s.*
FROM [Sales] AS s
WHERE (s.[Time] Is Not Null OR EXISTS (SELECT * FROM [SalesMaster] AS sm WHERE sm.[ID] = s.[Number]))
    AND NOT EXISTS (SELECT * FROM [Locks] AS l WHERE l.[LockObject] = 'new reserv ' & s.[Number] & ' computed')
