-- Stored scripts and the data that drives the maintenance scenarios: which tables the table
-- transport copies and how, which tables the removal of demonstration data empties, the tables
-- of the localisation tools, and the archive tables of the document archive.
-- Yes/No columns never hold Null: a row added without them reads False.

-- VBScript texts run by the report command RunScript, found by their system name.
CREATE TABLE [Scripts] (
    [ID] COUNTER PRIMARY KEY,
    [SysName] TEXT(100) NOT NULL,
    [Text] MEMO
);
CREATE UNIQUE INDEX [ScriptsSysNameIndex] ON [Scripts] ([SysName]);

-- One row per table that the transport or the demonstration-data removal knows.
-- TransportType is the method of the numbered transport scenarios: 1 full replacement, 2 update
-- of ValueFields by KeyFields (lists separated by ","), 3 deletion only, 4 deletion then copy;
-- OrderBy names the one field by which copied rows are ordered. IsDoc puts the table into
-- scenario 10 (append the rows missing by ID). IsInScenario<N> puts it into transport scenario
-- N; IsInDelScenario<K> into deletion scenario K, which deletes the rows that DelFilter (a Jet
-- condition without WHERE; empty for all rows) selects. Rows are processed in key order, so
-- tables whose rows others refer to come later in the alphabet only where that is harmless.
CREATE TABLE [TablesTransport] (
    [Name] TEXT(64) PRIMARY KEY,
    [TransportType] LONG DEFAULT 0,
    [KeyFields] TEXT(255),
    [ValueFields] TEXT(255),
    [OrderBy] TEXT(64),
    [IsDoc] YESNO DEFAULT False,
    [IsInScenario1] YESNO DEFAULT False,
    [IsInScenario2] YESNO DEFAULT False,
    [IsInScenario3] YESNO DEFAULT False,
    [IsInDelScenario1] YESNO DEFAULT False,
    [IsInDelScenario2] YESNO DEFAULT False,
    [IsInDelScenario3] YESNO DEFAULT False,
    [IsInDelScenario4] YESNO DEFAULT False,
    [DelFilter] TEXT(255)
);

-- An import from another database that began and has not ended: the import writes its row once it
-- has linked the other file, marks it carried over in the transaction that carries the tables over,
-- and deletes it at its end. Mark names the import's mark of presence beside the file (gone with its
-- process however it ends). A start that finds a row whose mark is gone removes what the killed
-- import left and finishes it, or says that it could not. SourceKeyed: the other file opened with
-- the application's key (else without one); Silent: the start-up form; Invoices: the invoices it
-- brought, "*" for all of them, else their IDs separated by ",".
CREATE TABLE [ImportsUnderWay] (
    [ID] COUNTER PRIMARY KEY,
    [Mark] TEXT(255) NOT NULL,
    [SourcePath] MEMO,
    [SourceKeyed] YESNO DEFAULT False,
    [SafetyCopy] MEMO,
    [Started] DATETIME,
    [Silent] YESNO DEFAULT False,
    [CarriedOver] YESNO DEFAULT False,
    [CardsReplaced] YESNO DEFAULT False,
    [Invoices] MEMO
);

-- The transport scenarios the user chooses from ("TransportScenarioChoice"): the numbered ones
-- that have an IsInScenario<N> column above, 10 (append missing documents) and 11 (replace the
-- catalogue of services).
CREATE TABLE [TransportScenarios] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(255)
);

-- The deletion scenarios of the demonstration-data removal ("DemoDeleteScenario"), one per
-- IsInDelScenario<K> column above.
CREATE TABLE [DemoDeleteScenarios] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(255)
);

-- Columns whose texts the localisation tools collect; each named table has a numeric ID.
CREATE TABLE [TablesLocalization] (
    [Table] TEXT(64) NOT NULL,
    [Field] TEXT(64) NOT NULL
);
CREATE UNIQUE INDEX [TablesLocalizationIndex] ON [TablesLocalization] ([Table], [Field]);

-- One row per collected text: ID is the row's ID in the table named by Table (not a counter of
-- this table). ValueEN stays Null until a translator fills it.
CREATE TABLE [MultilangValues] (
    [ID] LONG NOT NULL,
    [Table] TEXT(64) NOT NULL,
    [Field] TEXT(64) NOT NULL,
    [ValueRU] TEXT(255),
    [ValueEN] TEXT(255),
    [IsNew] YESNO DEFAULT False,
    [IsDead] YESNO DEFAULT False,
    [IsChanged] YESNO DEFAULT False
);
CREATE UNIQUE INDEX [MultilangValuesKeyIndex] ON [MultilangValues] ([Table], [ID], [Field]);
CREATE INDEX [MultilangValuesValueRUIndex] ON [MultilangValues] ([ValueRU]);

-- Special salary rows of the salary categories in databases of the older data model. The table
-- is kept empty so that the import can take such rows over and turn them into salary rules.
CREATE TABLE [QualificationsEx] (
    [ID] COUNTER PRIMARY KEY,
    [QualificationID] LONG,
    [Algorithm] LONG,
    [Percent] DOUBLE,
    [ProductGroupID] LONG
);
CREATE INDEX [QualificationsExQualificationIndex] ON [QualificationsEx] ([QualificationID]);

-- ARCHIVE-BEGIN
-- The document archive moves old service cards and stock transfer invoices here and back with
-- "INSERT INTO ... SELECT *", keeping their IDs: each archive table repeats the columns of its
-- working table, in the same order, and must change whenever that table changes.

CREATE TABLE [ArcSalesMaster] (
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
CREATE INDEX [ArcSalesMasterTimeIndex] ON [ArcSalesMaster] ([Time]);

CREATE TABLE [ArcSales] (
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
CREATE INDEX [ArcSalesNumberIndex] ON [ArcSales] ([Number]);
CREATE INDEX [ArcSalesTimeIndex] ON [ArcSales] ([Time]);
CREATE INDEX [ArcSalesClientIDIndex] ON [ArcSales] ([ClientID]);
CREATE INDEX [ArcSalesProductArticulIndex] ON [ArcSales] ([ProductArticul]);

CREATE TABLE [ArcTransfers] (
    [ID] COUNTER PRIMARY KEY,
    [Time] DATETIME,
    [FromID] LONG,
    [ToID] LONG,
    [IsStocktaking] YESNO DEFAULT False,
    [EmployeeID] LONG,
    [Comments] TEXT(255),
    [IsPaid] YESNO DEFAULT False,
    [PayDate] DATETIME,
    [IsDraft] YESNO DEFAULT False,
    [IncomingNumber] TEXT(20),
    [TypeID] LONG,
    [Applied] YESNO DEFAULT False
);
CREATE INDEX [ArcTransfersTimeIndex] ON [ArcTransfers] ([Time]);

CREATE TABLE [ArcTransfersDetails] (
    [ID] COUNTER PRIMARY KEY,
    [TransferID] LONG,
    [ProductArticul] TEXT(50),
    [Quantity] DOUBLE DEFAULT 0,
    [Price] DOUBLE DEFAULT 0,
    [Currency] TEXT(10),
    [PosUnit] TEXT(20),
    [UnitQuantity] DOUBLE,
    [ProductUnit] TEXT(20)
);
CREATE INDEX [ArcTransfersDetailsTransferIDIndex] ON [ArcTransfersDetails] ([TransferID]);
CREATE INDEX [ArcTransfersDetailsProductArticulIndex] ON [ArcTransfersDetails] ([ProductArticul]);
-- ARCHIVE-END
