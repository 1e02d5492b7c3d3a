#pragma once
// The journal of the salon's additional expenses ([Expenses]): the list of expenses above the
// one page that edits an expense. Its recordset, new-record defaults, record name (none) and
// deletion question are the framework's; the page is a window of the expenses' page library,
// which the program hands the document as the maker of its page.

#include <functional>

#include "records/RecordsetDoc.h"

class CExpensesDoc;

using ExpensePageMaker = std::function<void(wxBookCtrlBase* sheet, CExpensesDoc& document)>;

class CExpensesDoc : public CRecordsetDoc
{
public:
    explicit CExpensesDoc(ExpensePageMaker pageMaker = {});

    // The expense page, the document's only one.
    void AddPages(wxBookCtrlBase* sheet) override;

private:
    ExpensePageMaker m_pageMaker;
};
