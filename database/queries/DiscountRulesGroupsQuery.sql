-- The discount of every rule for every product group it applies to: all groups (GroupUse 0), the
-- listed groups only (1), or all groups but the listed ones (2); a rule saved without a choice
-- (-1) applies to none. The line editor takes the greatest Discount of a programme for a group.
SELECT g.[ID] AS [GroupID], d.[DicsountID], d.[Discount], d.[ID] AS [RuleID], d.[GroupUse]
FROM [DiscountsDetails] AS d, [ProductGroups] AS g
WHERE d.[GroupUse] = 0
    OR (d.[GroupUse] = 1 AND EXISTS (SELECT * FROM [DiscountsGroups] AS dg WHERE dg.[RuleID] = d.[ID] AND dg.[GroupID] = g.[ID]))
    OR (d.[GroupUse] = 2 AND NOT EXISTS (SELECT * FROM [DiscountsGroups] AS dg WHERE dg.[RuleID] = d.[ID] AND dg.[GroupID] = g.[ID]))
