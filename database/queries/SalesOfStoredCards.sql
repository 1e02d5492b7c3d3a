-- The lines of the service cards that are stored, which alone count as sold: a card whose header
-- is written, or a card of the older single-form window, which has no header but always writes its
-- lines with the card's time. A new card that a form is still composing is no sale, whatever rows
-- were written for the form's computations (a header the master's salary is computed from): its
-- form says so in [Locks] ("new reserv N") until it closes, and a card closed without saving, or
-- whose program ended, takes its lines away again.
SELECT s.*
FROM [Sales] AS s
WHERE (s.[Time] Is Not Null OR EXISTS (SELECT * FROM [SalesMaster] AS sm WHERE sm.[ID] = s.[Number]))
    AND NOT EXISTS (SELECT * FROM [Locks] AS l WHERE l.[LockObject] = 'new reserv ' & s.[Number])
