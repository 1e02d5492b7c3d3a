-- Stock: places, balances, transfer invoices and the monthly currency rates.
-- Yes/No columns never hold Null: a row added without them reads False, as the engine always did.

-- Places of stock: salons, warehouses, suppliers. Only places with HasBalance keep rows in
-- [StockBalance]; IsFrom and IsTo offer a place as an invoice's source or destination; IsPurchase
-- marks a supplier, whose outgoing lines are purchases.
CREATE TABLE [Places] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(255),
    [HasBalance] YESNO DEFAULT False,
    [IsFrom] YESNO DEFAULT False,
    [IsTo] YESNO DEFAULT False,
    [IsPurchase] YESNO DEFAULT False
);

-- The quantity of each product at each place now, in the product's own unit; it follows the
-- invoices and may be negative. One row per place and product.
CREATE TABLE [StockBalance] (
    [ID] COUNTER PRIMARY KEY,
    [ProductArticul] TEXT(50),
    [PlaceID] LONG,
    [InStock] DOUBLE DEFAULT 0
);
CREATE UNIQUE INDEX [StockBalancePlaceProductIndex] ON [StockBalance] ([PlaceID], [ProductArticul]);
CREATE INDEX [StockBalanceProductIndex] ON [StockBalance] ([ProductArticul]);

-- Invoice headers. FromID is Null on a stocktaking, whose ToID is the counted place. TypeID is
-- 120 for an invoice made from sold products, 130 from used materials, Null otherwise. Applied is
-- set whenever the lines were applied to or taken off the balances.
CREATE TABLE [Transfers] (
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
CREATE INDEX [TransfersTimeIndex] ON [Transfers] ([Time]);
CREATE INDEX [TransfersFromIndex] ON [Transfers] ([FromID]);
CREATE INDEX [TransfersToIndex] ON [Transfers] ([ToID]);

-- Invoice lines. Quantity is in the product's own unit; PosUnit and UnitQuantity keep what was
-- typed (Null on lines written by the automatic fills), ProductUnit the product's unit then.
CREATE TABLE [TransfersDetails] (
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
-- The lines of an invoice, with what a rebuild of the balances reads of them, so that it reads
-- the index alone. A file of an earlier release keeps its index on [TransferID] beside it.
CREATE INDEX [TransfersDetailsLineIndex] ON [TransfersDetails] ([TransferID], [ProductArticul], [Quantity]);
CREATE INDEX [TransfersDetailsProductIndex] ON [TransfersDetails] ([ProductArticul]);

-- One rate per currency and calendar month: the value of one unit in the base currency "RUR",
-- whose own rate is 1. A rate of 0 counts as missing. The month index is not unique: moving
-- demonstration data shifts every month in one statement, which passes through duplicates.
CREATE TABLE [CurrencyRates] (
    [ID] COUNTER PRIMARY KEY,
    [Month] LONG,
    [Year] LONG,
    [Currency] TEXT(10),
    [Rate] DOUBLE DEFAULT 0
);
CREATE INDEX [CurrencyRatesMonthIndex] ON [CurrencyRates] ([Year], [Month], [Currency]);
