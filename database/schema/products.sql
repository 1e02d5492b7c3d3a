-- The catalogue of goods and services: products, their types and groups, tags, measure units
-- with the products' conversion rules, sets (materials of a product) and service durations.
-- Yes/No columns never hold Null unless a column says otherwise: a row added without them reads
-- False, as the engine always did.

-- Product types: 10 goods, 20 services, 30 kinds of booked service, 40 subscriptions of the older
-- form, 50 correction lines, 60 certificates, 70 deposits and subscriptions.
CREATE TABLE [ProductTypes] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100)
);

-- One row per goods item, service, kind of booked service, subscription, certificate, deposit or
-- correction line. Articul is the key by which sales, invoices, sets and balances refer to a
-- product and is unique. Prices and norms are single precision, as the card edits them.
-- IsService is True for services, False for goods and Null for correction lines (type 50).
-- MeasureUnit is the [Units].Code in which stock is counted. Duration is a time of day standing
-- for a length. NormaExtra is the markup of the computed norm as a fraction.
CREATE TABLE [Products] (
    [ID] COUNTER PRIMARY KEY,
    [Articul] TEXT(50) NOT NULL,
    [Name] TEXT(255),
    [GroupID] LONG,
    [TypeID] LONG,
    [IsService] YESNO,
    [IsAbstract] YESNO DEFAULT False,
    [IsOrderType] YESNO DEFAULT False,
    [IsAbonement] YESNO DEFAULT False,
    [IsObsolete] YESNO DEFAULT False,
    [Price] SINGLE DEFAULT 0,
    [PriceCurrency] TEXT(10),
    [Norma] SINGLE DEFAULT 0,
    [NormaCurrency] TEXT(10),
    [Currency] TEXT(10),
    [NormaExtra] SINGLE DEFAULT 0,
    [MeasureUnit] TEXT(20),
    [Duration] DATETIME,
    [LifeTime] LONG,
    [MinimalRest] SINGLE,
    [SupplierCode] TEXT(50),
    [PackingWeight] SINGLE DEFAULT 0,
    [ToSalary] SINGLE DEFAULT 0,
    [InnerPrice] SINGLE DEFAULT 0,
    [InnerToSalary] SINGLE DEFAULT 0,
    [ScanCode] TEXT(50),
    [Department] LONG DEFAULT 0,
    [ovServiceID] LONG
);
CREATE UNIQUE INDEX [ProductsArticulIndex] ON [Products] ([Articul]);
CREATE INDEX [ProductsGroupIndex] ON [Products] ([GroupID]);
CREATE INDEX [ProductsScanCodeIndex] ON [Products] ([ScanCode]);
CREATE INDEX [ProductsOvServiceIndex] ON [Products] ([ovServiceID]);

-- The group tree; ParentID is Null for a root group (imported system groups carry -1). A group
-- holds goods only, services only, or anything when neither flag is set. IsSystem marks the
-- groups the import makes for correction lines and certificates; ImageID is the picture of the
-- group in the tree (Null: the ordinary folder).
CREATE TABLE [ProductGroups] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255),
    [ParentID] LONG,
    [ProductsOnly] YESNO DEFAULT False,
    [ServicesOnly] YESNO DEFAULT False,
    [IsSystem] YESNO DEFAULT False,
    [ImageID] LONG
);
CREATE INDEX [ProductGroupsParentIndex] ON [ProductGroups] ([ParentID]);

-- Named selections of the catalogue by a filter on the products (such as "TypeID=50"), kept as a
-- tree beside the groups.
CREATE TABLE [ProductGroupsTreeInfo] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255),
    [Filter] TEXT(255),
    [ParentID] LONG
);

-- Tags and their assignment to rows of a table (here always "Products"). Level 1 is shown
-- indented; Num orders the list.
CREATE TABLE [Tags] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100),
    [Level] LONG DEFAULT 0,
    [Num] DOUBLE DEFAULT 0
);

CREATE TABLE [TagsAssign] (
    [ID] COUNTER PRIMARY KEY,
    [TagID] LONG,
    [ObjectID] LONG,
    [TableName] TEXT(50)
);
CREATE INDEX [TagsAssignObjectIndex] ON [TagsAssign] ([TableName], [ObjectID]);

-- Measure units; Code is what users see and type (case matters), ID orders every unit list.
CREATE TABLE [Units] (
    [ID] COUNTER PRIMARY KEY,
    [Code] TEXT(20) NOT NULL
);
CREATE UNIQUE INDEX [UnitsCodeIndex] ON [Units] ([Code]);

-- Conversion rules of one product: SourceRate of SourceUnit equal DestRate of DestUnit.
CREATE TABLE [UnitsRates] (
    [ID] COUNTER PRIMARY KEY,
    [ProductID] LONG,
    [SourceRate] DOUBLE DEFAULT 0,
    [SourceUnit] TEXT(20),
    [DestRate] DOUBLE DEFAULT 0,
    [DestUnit] TEXT(20)
);
CREATE INDEX [UnitsRatesProductIndex] ON [UnitsRates] ([ProductID]);

-- The set of a product: its materials with the quantity per unit of the product. Quantity is in
-- the material's own unit; PosUnit and UnitQuantity keep what was typed, ProductUnit the
-- material's unit at that time.
CREATE TABLE [SetEntries] (
    [ID] COUNTER PRIMARY KEY,
    [ProductArticul] TEXT(50),
    [EntryArticul] TEXT(50),
    [Quantity] DOUBLE DEFAULT 0,
    [PosUnit] TEXT(20),
    [UnitQuantity] DOUBLE,
    [ProductUnit] TEXT(20)
);
CREATE INDEX [SetEntriesProductIndex] ON [SetEntries] ([ProductArticul]);
CREATE INDEX [SetEntriesEntryIndex] ON [SetEntries] ([EntryArticul]);

-- The usual service durations by name; Duration is a time of day standing for a length.
CREATE TABLE [Durations] (
    [ID] COUNTER PRIMARY KEY,
    [Duration] DATETIME,
    [Name] TEXT(50)
);
