-- Tables of the application core and the record framework: message texts, named constants,
-- per-window options, users with their roles and rights, document-type locks, and the names of
-- week days and months.
--
-- Columns the program reads as Null stay nullable; NOT NULL marks only the keys that every row
-- must have.

-- Message texts by key ("access/wrong-password"). A text may hold the two-character escapes
-- backslash-n and backslash-t; the message store turns them into a line break and a tab.
-- Keys beginning with "re/msg/" also become named constants when the constants load.
-- TextEN is kept for the message import and localisation tools; the program shows TextRU.
CREATE TABLE [Messages] ([ID] COUNTER PRIMARY KEY, [SysName] TEXT(255) NOT NULL, [TextRU] MEMO, [TextEN] MEMO);
CREATE UNIQUE INDEX [MessagesSysNameIndex] ON [Messages] ([SysName]);

-- Named constants: the key with its percent signs ("%use_kkm%") and its text. Booleans are the
-- texts "True" or "TRUE"; some values are whole HTML fragments, hence MEMO.
CREATE TABLE [Constants] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100) NOT NULL, [Value] MEMO);
CREATE UNIQUE INDEX [ConstantsNameIndex] ON [Constants] ([Name]);

-- Per-window and per-form values: journal queries (…Query, …MasterQuery), list layouts
-- (…ColFieldNames, …ColDisplayNames, …ColWidths, …ColFlags, …ColFormats, …FindCol,
-- …OrderField), choice dialogs (…Query, …KeyCol), window placements (…WindowPlacement) and
-- splitter sizes (…SplitterPos). Writing an option updates an existing row and never adds one,
-- so every window whose layout is to be saved needs its row here already.
CREATE TABLE [Options] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(255) NOT NULL, [Value] MEMO);
CREATE UNIQUE INDEX [OptionsNameIndex] ON [Options] ([Name]);

-- Users. Password holds the stored (hashed) form of the password, Null for an empty password.
-- Name is the person's name shown in lists and on a refused report page; KKM is the cash desk of
-- the user (0 or Null for none).
CREATE TABLE [Users] ([ID] COUNTER PRIMARY KEY, [Login] TEXT(50) NOT NULL, [Password] TEXT(255), [Name] TEXT(100), [KKM] LONG, [EmployeeID] LONG);
CREATE UNIQUE INDEX [UsersLoginIndex] ON [Users] ([Login]);

-- The roles of each user; the role "admin" makes a user an administrator.
CREATE TABLE [UsersRoles] ([ID] COUNTER PRIMARY KEY, [Login] TEXT(50) NOT NULL, [RoleSysName] TEXT(50) NOT NULL);
CREATE UNIQUE INDEX [UsersRolesIndex] ON [UsersRoles] ([Login], [RoleSysName]);

-- Which role may use which rights object ("ChangePassword", "ReservEdit", …).
CREATE TABLE [RolesRightsForObjects] ([ID] COUNTER PRIMARY KEY, [RoleSysName] TEXT(50) NOT NULL, [ObjectSysName] TEXT(100) NOT NULL);
CREATE UNIQUE INDEX [RolesRightsForObjectsIndex] ON [RolesRightsForObjects] ([RoleSysName], [ObjectSysName]);

-- Document-type locks: one row per locked type ("reserv", "transfer") with the process
-- identifier of the instance that holds it. The unique index makes the second of two
-- simultaneous inserts for one type fail, which is what refuses the second workstation.
CREATE TABLE [Locks] ([ID] COUNTER PRIMARY KEY, [LockObject] TEXT(50) NOT NULL, [ProcessID] TEXT(255));
CREATE UNIQUE INDEX [LockObjectIndex] ON [Locks] ([LockObject]);

-- Week day names: ID 1 = Sunday … 7 = Saturday.
CREATE TABLE [WeekDays] ([ID] LONG PRIMARY KEY, [Name] TEXT(50), [ShortName] TEXT(10));

-- Month names: ID 1 = January … 12 = December.
CREATE TABLE [Months] ([ID] LONG PRIMARY KEY, [Name] TEXT(50));
