-- Cash desks and the ways a visit is paid: what the cash register and the cheque need.
-- Yes/No columns never hold Null: a row added without them reads False.

-- Cash desks of the salon. A user works at one of them ([Users].KKM) and every service card
-- records the desk it was taken at ([SalesMaster].KKM).
CREATE TABLE [KKM] (
    [ID] COUNTER PRIMARY KEY,
    [Name] TEXT(100)
);

-- Pay methods of a service card, with fixed codes the program relies on: 1 the default of a new
-- card, 2 payment by bank card (the cash register closes the cheque as a card payment), 3 from
-- the deposit of the client's card, 4 only for inner sales to employees.
CREATE TABLE [PayMethods] (
    [ID] LONG PRIMARY KEY,
    [Name] TEXT(100)
);
