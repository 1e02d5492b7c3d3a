-- Tables of the report engine: report definitions (reports, groups, style sheets, components,
-- table styles, parameters and parameter types), report rights, the run log, the schedule tables
-- of the booking journal and the staff calendar, and the work tables that the built-in pages fill
-- and the reports' own SQL then shows.
--
-- Columns the program reads as Null stay nullable (a Null text reads as empty, a Null Yes/No as
-- false).

-- One row per report. Flags is searched for "AHB", "AHA", "P", "URL" and "NCSS". Rect is the
-- saved size of the report window, "width, height" in pixels. MinTime, MaxTime and AvgTime are
-- run times in whole seconds, Null until the first run.
CREATE TABLE [Reports] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(255), [SysName] TEXT(100), [GroupID] LONG, [Flags] TEXT(50), [BodyAttributes] TEXT(255), [HTMLPrefix] MEMO, [HTMLSuffix] MEMO, [CSSID] LONG, [CSS] MEMO, [IsHiddenFromMenu] YESNO DEFAULT False, [Rect] TEXT(50), [MinTime] LONG, [MaxTime] LONG, [AvgTime] LONG, [Comments] MEMO);
CREATE UNIQUE INDEX [ReportsSysNameIndex] ON [Reports] ([SysName]);
CREATE INDEX [ReportsGroupIndex] ON [Reports] ([GroupID]);

-- Report groups: tabs of the report chooser and submenus of the reports menu, in ID order.
CREATE TABLE [ReportGroups] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100));

-- Style sheets; row 1 is the default sheet of every report without "NCSS" in its Flags.
CREATE TABLE [ReportCSS] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100), [CSS] MEMO);

-- Components of a report, a tree: ParentID names the parent's LocalID (-1 for the top level);
-- siblings are written in ascending ID order.
CREATE TABLE [ReportComponents] ([ID] COUNTER PRIMARY KEY, [ReportID] LONG, [SQL] MEMO, [ParentID] LONG, [TableStyleID] LONG, [HiddenFields] TEXT(255), [JoinCondition] MEMO, [ColWidth] TEXT(255), [Header] MEMO, [ColFlags] TEXT(255), [LocalID] LONG);
CREATE INDEX [ReportComponentsReportIndex] ON [ReportComponents] ([ReportID]);

-- Table styles: the style letters in Flags choose how a component is written; the other columns
-- are the HTML pieces around tables and cells.
CREATE TABLE [ReportTableStyles] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(100), [Flags] TEXT(50), [TableAttributes] TEXT(255), [HeaderCellAttributes] TEXT(255), [HeaderCellPrefix] TEXT(255), [HeaderCellSuffix] TEXT(255), [CellAttributes] TEXT(255), [CellPrefix] TEXT(255), [CellSuffix] TEXT(255), [ChildCellAttributes] TEXT(255), [ChildCellPrefix] TEXT(255), [ChildCellSuffix] TEXT(255));

-- Parameter definitions of the reports, read through the saved query ReportParametersQuery;
-- ascending ID is the parameter order. Type is a [ReportParamTypes].Name.
CREATE TABLE [ReportParameters] ([ID] COUNTER PRIMARY KEY, [ReportID] LONG, [Name] TEXT(50), [Label] TEXT(255), [ShortLabel] TEXT(100), [Type] TEXT(20), [LabelPrefix] TEXT(255), [LabelSuffix] TEXT(255), [ValuePrefix] TEXT(255), [ValueSuffix] TEXT(255), [DefaultValue] TEXT(255), [SQL] MEMO, [Comments] MEMO, [ShowInReport] YESNO DEFAULT False, [ShowInFileName] YESNO DEFAULT False, [IsHidden] YESNO DEFAULT False, [Def] TEXT(255));
CREATE INDEX [ReportParametersReportIndex] ON [ReportParameters] ([ReportID]);

-- Parameter types (DATE, STRING, …) with the names the report chooser shows.
CREATE TABLE [ReportParamTypes] ([Name] TEXT(20) PRIMARY KEY, [NameForUser] TEXT(100));

-- Which role may run which report (by the report's SysName). Administrators need no rows.
CREATE TABLE [RolesRightsForReports] ([ID] COUNTER PRIMARY KEY, [RoleSysName] TEXT(50) NOT NULL, [ReportSysName] TEXT(100) NOT NULL);
CREATE UNIQUE INDEX [RolesRightsForReportsIndex] ON [RolesRightsForReports] ([RoleSysName], [ReportSysName]);

-- Run log: one row per report and login; LastCommand reruns the report with the same values,
-- LastTitle is the title with the shown parameters.
CREATE TABLE [ReportsRun] ([ID] COUNTER PRIMARY KEY, [ReportID] LONG NOT NULL, [Login] TEXT(50) NOT NULL, [RunCount] LONG, [LastRun] DATETIME, [LastCommand] MEMO, [LastTitle] MEMO);
CREATE UNIQUE INDEX [ReportsRunIndex] ON [ReportsRun] ([ReportID], [Login]);

-- Work shifts: the name and the whole hours of the working day.
CREATE TABLE [Sessions] ([ID] COUNTER PRIMARY KEY, [Name] TEXT(50), [FromHour] INTEGER, [ToHour] INTEGER);

-- The shift planned for a day of the salon.
CREATE TABLE [Calendar] ([ID] COUNTER PRIMARY KEY, [Day] DATETIME, [SessionID] LONG);
CREATE INDEX [CalendarDayIndex] ON [Calendar] ([Day]);

-- Working days of the staff: a row means that the employee works that day (in that shift).
-- The table has exactly these columns, so that rows of a query with the same columns can be
-- inserted with "INSERT INTO WorkDays SELECT * FROM …".
CREATE TABLE [WorkDays] ([Day] DATETIME, [EmployeeID] LONG, [SessionID] LONG);
CREATE INDEX [WorkDaysDayIndex] ON [WorkDays] ([Day], [EmployeeID]);

-- Work tables. Each is emptied and refilled by one run of a built-in page and shared by all
-- workstations; none has a workstation or user column.

-- Stock balances of one place: average, catalogue and FIFO valuations and balances in one unit.
-- IsError rows name in ErrorTransfer the invoice whose issue no stock covered.
CREATE TABLE [TempStockBalanceResults] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(50), [Quantity] DOUBLE, [MeasureUnit] TEXT(50), [Price] DOUBLE, [Currency] TEXT(10), [Box] LONG, [IsError] YESNO, [ErrorTransfer] LONG);

-- Turnover of a place over a period, one row per product.
CREATE TABLE [TempTurnoverBalance] ([ID] COUNTER PRIMARY KEY, [Articul] TEXT(50), [CostPrice] DOUBLE, [Quantity] DOUBLE, [SaleCostSum] DOUBLE, [SaleQuantity] DOUBLE, [PurchaseSum] DOUBLE, [PurchaseQuantity] DOUBLE, [CostPriceEnd] DOUBLE, [SaleSum] DOUBLE, [EndQuantity] DOUBLE);

-- Period totals: a single row with ID 1.
CREATE TABLE [TempTotals] ([ID] LONG PRIMARY KEY, [income] DOUBLE, [salary] DOUBLE, [advances] DOUBLE, [inner_sales] DOUBLE, [products] DOUBLE, [corrections] DOUBLE, [services] DOUBLE, [normarub] DOUBLE, [purchase] DOUBLE, [expenses] DOUBLE, [expenses_inner] DOUBLE);

-- Salary components of one run of the salary report (T is the kind of row, S the amount, Alg the
-- rule's algorithm, Comments an HTML explanation).
CREATE TABLE [TempSalaryResults] ([ID] COUNTER PRIMARY KEY, [T] TEXT(20), [EmployeeID] LONG, [GroupID] LONG, [S] DOUBLE, [Alg] LONG, [Comments] MEMO);

-- Salary components collected over many runs, per employee, day and visit.
CREATE TABLE [TempSalaryResultsEmpDetails] ([ID] COUNTER PRIMARY KEY, [EmployeeID] LONG, [Day] DATETIME, [SalesNumber] LONG, [Alg] LONG, [GroupID] LONG, [S] DOUBLE);

-- Primary, secondary and permanent client visits per employee.
CREATE TABLE [TempVisits] ([ID] COUNTER PRIMARY KEY, [EmployeeID] LONG, [Primary] LONG, [Secondary] LONG, [Permanent] LONG);
