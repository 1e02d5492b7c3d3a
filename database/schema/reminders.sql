-- Reminders: the automatic ones the program makes at every start (birthdays, card upgrades,
-- clearing of a card's accumulation, certificates about to end) and those users write in the
-- reminders journal. A reminder is due when it is not done and its Time lies before tomorrow.
-- Yes/No columns never hold Null: a row added without them reads False.

-- ClientID and EmployeeID hold 0 or Null when the reminder concerns nobody of that kind.
-- AutoComments keeps, for a card-upgrade reminder, the ID of the card type the client may move
-- to (as text); ObjID the certificate of a certificate reminder, 0 for accumulation clearing.
CREATE TABLE [Reminders] (
    [ID] COUNTER PRIMARY KEY,
    [Time] DATETIME,
    [CreateTime] DATETIME,
    [TypeID] LONG,
    [ClientID] LONG,
    [EmployeeID] LONG,
    [Comments] TEXT(255),
    [AutoComments] TEXT(50),
    [ObjID] LONG,
    [IsDone] YESNO DEFAULT False
);
CREATE INDEX [RemindersTimeIndex] ON [Reminders] ([Time]);
CREATE INDEX [RemindersTypeIndex] ON [Reminders] ([TypeID]);
CREATE INDEX [RemindersClientIndex] ON [Reminders] ([ClientID]);
CREATE INDEX [RemindersEmployeeIndex] ON [Reminders] ([EmployeeID]);

-- Kinds of reminder, shipped with the database. The automatic kinds have fixed IDs (200 client
-- birthday, 205 card upgrade, 210 accumulation clearing, 300 employee birthday, 400 certificate
-- ending) and are never offered for a reminder written by hand.
CREATE TABLE [RemindersTypes] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100),
    [IsClient] YESNO DEFAULT False,
    [IsEmployee] YESNO DEFAULT False,
    [IsAuto] YESNO DEFAULT False
);
