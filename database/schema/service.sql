-- Client service: the service card (header [SalesMaster], lines [Sales]), pay methods and
-- reminders.
-- Yes/No columns never hold Null: a row added without them reads False, as the engine always did.

-- Pay methods: 1 the method of a new card, 2 payment by bank card, 3 payment from the client
-- card's deposit, 4 reserved for inner sales.
CREATE TABLE [PayMethods] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100)
);

-- One row per service card (a visit, also booked ahead); ID is the card number and the Number of
-- its lines. SaleType: 1 ordinary (also Null or 0), 2 inner sale to an employee (ClientEmployeeID),
-- 3 payment of materials, 4 payment of all expenses, 5 payment of the master's work.
-- OrderTypeID is the [Products].ID of the kind of booked service; Duration a time of day standing
-- for a length. KKM is the [KKM] cash desk. SalarySum is cleared on every save and computed by the salary reports.
CREATE TABLE [SalesMaster] (
    [ID] COUNTER PRIMARY KEY,
    [Time] DATETIME,
    [AccountingDate] DATETIME,
    [Duration] DATETIME,
    [OrderTypeID] LONG,
    [ClientID] LONG,
    [EmployeeID] LONG,
    [ClientEmployeeID] LONG,
    [ClientCardID] LONG,
    [PayMethodID] LONG,
    [SaleType] LONG,
    [KKM] LONG,
    [ChequePrinted] YESNO DEFAULT False,
    [Comments] TEXT(255),
    [SalarySum] DOUBLE,
    [ovAppointmentID] LONG
);
CREATE INDEX [SalesMasterTimeIndex] ON [SalesMaster] ([Time]);
-- A client's cards with their times, so that a client's last visit is read from the index alone.
-- A file of an earlier release keeps its index on [ClientID] beside it.
CREATE INDEX [SalesMasterClientTimeIndex] ON [SalesMaster] ([ClientID], [Time]);
CREATE INDEX [SalesMasterEmployeeIndex] ON [SalesMaster] ([EmployeeID]);
CREATE INDEX [SalesMasterEmployeeTimeIndex] ON [SalesMaster] ([EmployeeID], [Time]);
-- Unique, so that two workstations taking over the same booked appointment cannot make two cards.
CREATE UNIQUE INDEX [SalesMasterOvAppointmentIndex] ON [SalesMaster] ([ovAppointmentID]);

-- The lines of the service cards (and of the older single-form service window, whose cards have
-- no [SalesMaster] row). Time, AccountingDate and the client, employee and card columns are
-- copied from the header when the card is saved. Quantity is in the product's own unit; PosUnit
-- and UnitQuantity keep what was typed, ProductUnit the product's unit then. Discount is a
-- fraction; Income the line's sum after discount. ParentID is the line this one belongs to (0 for
-- none). TransferID is Null until an automatic invoice takes the line. CertificateOperation:
-- 60 issues a certificate, 70 issues or tops up a deposit, 10 included in a certificate,
-- -10 paid by a certificate, -70 paid from a deposit, 0 none.
CREATE TABLE [Sales] (
    [ID] COUNTER PRIMARY KEY,
    [Number] LONG,
    [LineNumber] LONG DEFAULT 0,
    [Time] DATETIME,
    [AccountingDate] DATETIME,
    [ClientID] LONG,
    [EmployeeID] LONG,
    [ClientEmployeeID] LONG,
    [ClientCardID] LONG,
    [ProductArticul] TEXT(50),
    [Quantity] DOUBLE DEFAULT 0,
    [UnitQuantity] DOUBLE,
    [PosUnit] TEXT(20),
    [ProductUnit] TEXT(20),
    [SinglePrice] DOUBLE DEFAULT 0,
    [Discount] DOUBLE DEFAULT 0,
    [Income] DOUBLE DEFAULT 0,
    [CalculationType] TEXT(50),
    [IsByAbonement] YESNO DEFAULT False,
    [IsMaterial] YESNO DEFAULT False,
    [ParentID] LONG DEFAULT 0,
    [TransferID] LONG,
    [CertificateID] LONG DEFAULT 0,
    [CertificateOperation] LONG DEFAULT 0,
    [CertificateTransferSum] DOUBLE DEFAULT 0
);
CREATE INDEX [SalesNumberIndex] ON [Sales] ([Number]);
CREATE INDEX [SalesTimeIndex] ON [Sales] ([Time]);
CREATE INDEX [SalesAccountingDateIndex] ON [Sales] ([AccountingDate]);
CREATE INDEX [SalesClientIndex] ON [Sales] ([ClientID]);
-- A client's sales of a period: the balances of the client cards sum them card by card.
-- The income in the client's index lets the start-up total every open card's sales from the index alone.
CREATE INDEX [SalesClientTimeIndex] ON [Sales] ([ClientID], [Time], [Income]);
CREATE INDEX [SalesEmployeeTimeIndex] ON [Sales] ([EmployeeID], [Time]);
CREATE INDEX [SalesProductIndex] ON [Sales] ([ProductArticul]);
CREATE INDEX [SalesTransferIndex] ON [Sales] ([TransferID]);
CREATE INDEX [SalesCertificateIndex] ON [Sales] ([CertificateID]);

-- Reminder types: the automatic ones (IsAuto) are made by the program at start-up and never
-- offered for a reminder typed by hand: 200 client birthday, 205 loyalty card may move to a
-- better type, 210 card accumulation to be cleared, 300 employee birthday, 400 certificate ending.
CREATE TABLE [RemindersTypes] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100),
    [IsClient] YESNO DEFAULT False,
    [IsEmployee] YESNO DEFAULT False,
    [IsAuto] YESNO DEFAULT False
);

-- Reminders; due when not done and Time lies before tomorrow. AutoComments holds, on a card
-- upgrade reminder, the ID of the card type the client may move to; ObjID the certificate of a
-- certificate reminder.
CREATE TABLE [Reminders] (
    [ID] COUNTER PRIMARY KEY,
    [Time] DATETIME,
    [CreateTime] DATETIME,
    [TypeID] LONG,
    [ClientID] LONG,
    [EmployeeID] LONG,
    [Comments] TEXT(255),
    [AutoComments] TEXT(255),
    [ObjID] LONG,
    [IsDone] YESNO DEFAULT False
);
CREATE INDEX [RemindersTimeIndex] ON [Reminders] ([Time]);
CREATE INDEX [RemindersClientIndex] ON [Reminders] ([ClientID]);
CREATE INDEX [RemindersEmployeeIndex] ON [Reminders] ([EmployeeID]);
CREATE INDEX [RemindersObjIndex] ON [Reminders] ([ObjID]);
