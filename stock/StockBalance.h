#pragma once
// [StockBalance] holds, for every place that keeps balances, how much of each product is there
// now, in the product's own unit. It follows the transfer invoices: an invoice is applied when it
// is saved and taken off when it is opened for editing, and the whole table is rebuilt from every
// invoice that is not a draft when the balances may no longer match ("%stock_balance_expired%").

class CProgressDlg;

// The lines of the invoice leave `fromPlace` and arrive at `toPlace`, each place only when it
// keeps balances (a missing row starts at 0); then the invoice is marked applied. Taking an
// invoice off is the same with the places swapped. Quantities count in single precision. All or
// nothing: after a failure (reported) nothing changed and the balances are marked out of date.
bool ApplyTransfer(int transferId, int fromPlace, int toPlace);

// The counted products of a stocktaking get, at the place, the count (several lines of a product
// add up) plus what ordinary invoices brought there after the count's time less what they took
// away; the place's other products keep their rows. All or nothing, as ApplyTransfer.
bool ApplyStocktaking(int transferId, int place);

// Rebuilds the rows of one place (the table's rows of the place are gone already) by replaying
// its movements in time order: a count replaces what came before, other lines add or take away.
// share is the place's part of the progress. 1 when the user cancelled with Esc, else 0;
// `failed` is set when a row could not be written (reported); the other products go on.
int RecalcPlaceStockBalance(int placeId, CProgressDlg* progress, double share, int places,
                            bool* failed = nullptr);

// Empties [StockBalance] and rebuilds every place that keeps balances, with progress and Esc to
// cancel; "%stock_balance_expired%" is "True" while it runs and becomes "False" only when every
// place was rebuilt without a failure, and only then is the answer true. Needs the right
// "TransferEdit".
bool RecalcAllStockBalances();

// Marks the balances as out of date (written to the database at once).
void MarkStockBalanceExpired();
