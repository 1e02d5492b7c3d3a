-- The users as the login and password dialogs list them: NameForList is the person's name with
-- the login, or the bare login for a user without a name.
SELECT [ID], [Login], [Name], IIf(IsNull([Name]) OR [Name] = '', [Login], [Name] & ' (' & [Login] & ')') AS [NameForList]
FROM [Users]
