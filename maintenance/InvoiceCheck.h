#pragma once
// The check of the sale lines' invoices (command 32998, "Проверка накладных"): a sale line keeps
// in TransferID the stock transfer invoice that took it; a line whose invoice no longer exists
// (neither in work nor in the archive) is made free again, so that the next automatic invoice of
// sold goods or used materials takes it. Administrators only.

// True when the lines were checked ("Проверка накладных закончена." was shown); a failure of the
// statement shows the error instead.
bool CheckTransfers();
