-- Clients, their loyalty programme (client cards, card types, bonus transfers between clients and
-- salons, certificates and deposits) and the discount programmes.
-- Yes/No columns never hold Null: a row added without them reads False, as the engine always did.

-- One row per client. Code is what every client box searches by; a new client gets its ID as
-- text. Discount is a fraction (0.1 for 10 %); DiscountsID 0 or -1 means no discount programme.
CREATE TABLE [Clients] (
    [ID] COUNTER PRIMARY KEY,
    [Code] TEXT(50),
    [LastName] TEXT(100),
    [FirstName] TEXT(100),
    [Patronymic] TEXT(100),
    [Address] TEXT(255),
    [Phones] TEXT(100),
    [Mobile] TEXT(100),
    [EMail] TEXT(100),
    [Gender] TEXT(10),
    [Birthday] DATETIME,
    [ScanCode] TEXT(50),
    [AdvertisementID] LONG,
    [Photo] TEXT(255),
    [IsJur] YESNO DEFAULT False,
    [JurName] TEXT(255),
    [JurAddress] TEXT(255),
    [INN] TEXT(50),
    [Rekvizit] MEMO,
    [Comments] MEMO,
    [IsCasual] YESNO DEFAULT False,
    [IsInner] YESNO DEFAULT False,
    [IsSystem] YESNO DEFAULT False,
    [UseInnerPrice] YESNO DEFAULT False,
    [Discount] DOUBLE DEFAULT 0,
    [DiscountsID] LONG DEFAULT 0,
    [ovPersonID] LONG
);
CREATE INDEX [ClientsCodeIndex] ON [Clients] ([Code]);
CREATE INDEX [ClientsScanCodeIndex] ON [Clients] ([ScanCode]);
CREATE INDEX [ClientsOvPersonIndex] ON [Clients] ([ovPersonID]);
CREATE INDEX [ClientsBirthdayIndex] ON [Clients] ([Birthday]);
-- The clients in the order of the name lists show (ClientsQuery's NameForList, the same
-- computation word for word), so that a list sorted by it is read from this index alone, in
-- order, rather than read from the table and sorted.
CREATE INDEX [ClientsNameForListIndex] ON [Clients] (Trim([LastName] & (' ' + [FirstName]) & (' ' + [Patronymic])));

-- How a client came to the salon.
CREATE TABLE [Advertisements] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255)
);

-- The salons of the chain; this database's own salon is "%this_office_id%".
CREATE TABLE [Offices] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255)
);

-- Bonus units moved between two clients of one salon (OfficeFromID = OfficeToID) or, for one
-- client, between two salons (ClientFromID = ClientToID).
CREATE TABLE [BonusTransfers] (
    [ID] COUNTER PRIMARY KEY,
    [ClientFromID] LONG,
    [ClientToID] LONG,
    [OfficeFromID] LONG,
    [OfficeToID] LONG,
    [Count] DOUBLE DEFAULT 0,
    [CreateDate] DATETIME
);
CREATE INDEX [BonusTransfersFromIndex] ON [BonusTransfers] ([ClientFromID]);
CREATE INDEX [BonusTransfersToIndex] ON [BonusTransfers] ([ClientToID]);

-- Certificates (TypeID 60) and deposits or subscriptions (TypeID 70). ClientID -1 is a
-- certificate to the bearer, waiting for its holder. Number is printed on the card and unique.
-- SalaryCorrectionPercent is a fraction.
CREATE TABLE [Certificates] (
    [ID] COUNTER PRIMARY KEY,
    [Number] TEXT(50) NOT NULL,
    [TypeID] LONG,
    [SalesNumber] LONG,
    [ClientID] LONG,
    [StartDate] DATETIME,
    [EndDate] DATETIME,
    [IsUnlimitedLifeTime] YESNO DEFAULT False,
    [IsClosed] YESNO DEFAULT False,
    [Comments] TEXT(255),
    [IsCredit] YESNO DEFAULT False,
    [IsGift] YESNO DEFAULT False,
    [GiftSum] DOUBLE DEFAULT 0,
    [SalaryCorrectionPercent] DOUBLE DEFAULT 0
);
CREATE UNIQUE INDEX [CertificatesNumberIndex] ON [Certificates] ([Number]);
CREATE INDEX [CertificatesClientIndex] ON [Certificates] ([ClientID]);
CREATE INDEX [CertificatesSalesNumberIndex] ON [Certificates] ([SalesNumber]);
CREATE INDEX [CertificatesEndDateIndex] ON [Certificates] ([EndDate]);

-- Card types, ordered by the threshold of accumulated purchases (Merit) from which a new card
-- gets the type. Rate is the accumulation that yields one bonus unit.
CREATE TABLE [CardsType] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100),
    [Merit] DOUBLE DEFAULT 0,
    [Rate] DOUBLE DEFAULT 0,
    [IsNoBonus] YESNO DEFAULT False,
    [DiscountsID] LONG DEFAULT 0
);

-- A client's succession of cards: one open at a time, periods following each other day by day.
-- CardNumber is Null for a card made without one; CloseDate is Null while the card is open.
-- Balances are rebuilt from the sales, never incremented.
CREATE TABLE [ClientCards] (
    [ID] COUNTER PRIMARY KEY,
    [CardNumber] TEXT(50),
    [ClientID] LONG,
    [TypeID] LONG,
    [CreateDate] DATETIME,
    [CloseDate] DATETIME,
    [IsClosed] YESNO DEFAULT False,
    [Debit] DOUBLE DEFAULT 0,
    [Debit2] DOUBLE DEFAULT 0,
    [AccumSum] DOUBLE DEFAULT 0,
    [PreAccumSum] DOUBLE DEFAULT 0
);
CREATE INDEX [ClientCardsClientIndex] ON [ClientCards] ([ClientID]);
CREATE INDEX [ClientCardsNumberIndex] ON [ClientCards] ([CardNumber]);

-- Discount programmes and their rules. The programme column of a rule is spelled DicsountID in
-- this database and every statement uses that spelling. GroupUse: 0 all product groups, 1 only
-- the listed groups, 2 all but the listed ones, -1 none chosen.
CREATE TABLE [Discounts] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255)
);

CREATE TABLE [DiscountsDetails] (
    [ID] COUNTER PRIMARY KEY,
    [DicsountID] LONG,
    [Discount] DOUBLE DEFAULT 0,
    [GroupUse] LONG DEFAULT 0
);
CREATE INDEX [DiscountsDetailsProgrammeIndex] ON [DiscountsDetails] ([DicsountID]);

CREATE TABLE [DiscountsGroups] (
    [ID] COUNTER PRIMARY KEY,
    [RuleID] LONG,
    [GroupID] LONG
);
CREATE INDEX [DiscountsGroupsRuleIndex] ON [DiscountsGroups] ([RuleID]);
