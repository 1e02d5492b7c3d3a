-- Cash desks: where a visit is paid and its cheque printed.
-- Yes/No columns never hold Null: a row added without them reads False.

-- Cash desks of the salon. A user works at one of them ([Users].KKM) and every service card
-- records the desk it was taken at ([SalesMaster].KKM).
CREATE TABLE [KKM] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100)
);
