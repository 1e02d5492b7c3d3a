-- Staff: employees, positions and qualifications, payments, sales plans and salary rules.
-- Yes/No columns never hold Null: a row added without them reads False, as the engine always did.

-- One row per employee. Code is what the master and employee boxes search by; a new employee
-- gets its ID as text. DismissDate is Null while the employee works.
CREATE TABLE [Employees] (
    [ID] COUNTER PRIMARY KEY,
    [Code] TEXT(50),
    [LastName] TEXT(100),
    [FirstName] TEXT(100),
    [Patronymic] TEXT(100),
    [Address] TEXT(255),
    [Phones] TEXT(100),
    [Passport] TEXT(255),
    [Gender] TEXT(10),
    [Birthday] DATETIME,
    [JobID] LONG,
    [QualificationID] LONG,
    [HireDate] DATETIME,
    [DismissDate] DATETIME,
    [ovID] LONG
);
CREATE INDEX [EmployeesCodeIndex] ON [Employees] ([Code]);
CREATE INDEX [EmployeesJobIndex] ON [Employees] ([JobID]);

-- Positions; JobIDCount is how many staff of the profession an import keeps (0 or Null: ask).
CREATE TABLE [Jobs] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100),
    [JobIDCount] LONG
);

-- Qualifications carry the salary rules. Algorithm and Percent are the single rule of the older
-- data model, filled only by an import until it turns them into salary rules.
CREATE TABLE [Qualifications] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100),
    [Algorithm] LONG,
    [Percent] DOUBLE
);

-- Payment types: 10 advance, 20 salary of a period. KSum (+1 or -1) is the sign with which a
-- payment counts in totals; IsInSalary types are set off against the salary of the period.
CREATE TABLE [EmpPaymentsTypes] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100),
    [KSum] LONG DEFAULT 1,
    [IsInSalary] YESNO DEFAULT False
);

-- Every sum paid to an employee. PayDay is Null on a computed salary not yet paid; Calculated is
-- the accrued sum (equal to Sum for every type but 20).
CREATE TABLE [EmpPayments] (
    [ID] COUNTER PRIMARY KEY,
    [EmployeeID] LONG,
    [TypeID] LONG,
    [PayDay] DATETIME,
    [FromDate] DATETIME,
    [ToDate] DATETIME,
    [Sum] DOUBLE DEFAULT 0,
    [Calculated] DOUBLE DEFAULT 0
);
CREATE INDEX [EmpPaymentsEmployeeIndex] ON [EmpPayments] ([EmployeeID]);

-- Advances of the older data model; an import turns them into payments of type 10.
CREATE TABLE [Advances] (
    [ID] COUNTER PRIMARY KEY,
    [EmployeeID] LONG,
    [Day] DATETIME,
    [Advance] DOUBLE DEFAULT 0
);
CREATE INDEX [AdvancesEmployeeIndex] ON [Advances] ([EmployeeID]);

-- Sales plans: at most one plan per employee and start day; its scale is up to five intervals
-- with the percentage as a fraction.
CREATE TABLE [EmpPlans] (
    [ID] COUNTER PRIMARY KEY,
    [EmployeeID] LONG,
    [StartDay] DATETIME
);
CREATE UNIQUE INDEX [EmpPlansEmployeeDayIndex] ON [EmpPlans] ([EmployeeID], [StartDay]);

CREATE TABLE [EmpPlansIntervals] (
    [ID] COUNTER PRIMARY KEY,
    [PlanID] LONG,
    [From] DOUBLE DEFAULT 0,
    [To] DOUBLE DEFAULT 0,
    [Value] DOUBLE DEFAULT 0
);
CREATE INDEX [EmpPlansIntervalsPlanIndex] ON [EmpPlansIntervals] ([PlanID]);

-- Salary algorithms known to the salary reports; the flags say which parameters a rule of the
-- algorithm takes.
CREATE TABLE [SalaryAlgorithms] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(255),
    [GroupID] LONG DEFAULT 0,
    [IsRule] YESNO DEFAULT False,
    [IsPercent] YESNO DEFAULT False,
    [IsAmount] YESNO DEFAULT False,
    [IsPlace] YESNO DEFAULT False,
    [IsGroup] YESNO DEFAULT False,
    [IsIntervals] YESNO DEFAULT False,
    [Formula] MEMO
);

-- Salary rules of a qualification. Percent is a fraction; the parameters an algorithm does not
-- take are Null. IntervalID names a set of [SalaryRulesIntervals] rows by their RuleID.
-- ProductGroupID is the one group of a rule of the older data model, read by an import.
CREATE TABLE [SalaryRules] (
    [ID] COUNTER PRIMARY KEY,
    [QualificationID] LONG,
    [Algorithm] LONG,
    [Percent] DOUBLE,
    [Amount] DOUBLE,
    [PlaceID] LONG,
    [GroupUse] LONG,
    [IntervalID] LONG,
    [ProductGroupID] LONG
);
CREATE INDEX [SalaryRulesQualificationIndex] ON [SalaryRules] ([QualificationID]);

CREATE TABLE [SalaryRulesGroups] (
    [ID] COUNTER PRIMARY KEY,
    [RuleID] LONG,
    [GroupID] LONG
);
CREATE INDEX [SalaryRulesGroupsRuleIndex] ON [SalaryRulesGroups] ([RuleID]);

-- Interval scales shared by salary rules: a value x falls into the row with From <= x < To;
-- Value is the rate as a fraction.
CREATE TABLE [SalaryRulesIntervals] (
    [ID] COUNTER PRIMARY KEY,
    [RuleID] LONG,
    [From] DOUBLE DEFAULT 0,
    [To] DOUBLE DEFAULT 0,
    [Value] DOUBLE DEFAULT 0
);
CREATE INDEX [SalaryRulesIntervalsRuleIndex] ON [SalaryRulesIntervals] ([RuleID]);
