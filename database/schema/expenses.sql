-- The salon's additional expenses. Day is stored at midnight; GroupID is required by the page.
CREATE TABLE [ExpensesGroups] (
    [ID] COUNTER PRIMARY KEY,
    [GroupName] TEXT(100),
    [IsInner] YESNO DEFAULT False
);

CREATE TABLE [Expenses] (
    [ID] COUNTER PRIMARY KEY,
    [Day] DATETIME,
    [Description] TEXT(255),
    [Value] DOUBLE DEFAULT 0,
    [GroupID] LONG
);
CREATE INDEX [ExpensesDayIndex] ON [Expenses] ([Day]);
