-- The lines of the service cards that are stored, which alone count as sold: a card whose header
-- is written, or a card of the older single-form window, which has no header but always writes its
-- lines with the card's time. The lines of a new card that a form is still composing have neither
-- (its header and the lines' time come with its save): they are no sale yet, and a card closed
-- without saving, or whose program ended, takes them away again.
SELECT s.*
FROM [Sales] AS s
WHERE s.[Time] Is Not Null OR EXISTS (SELECT * FROM [SalesMaster] AS sm WHERE sm.[ID] = s.[Number])
