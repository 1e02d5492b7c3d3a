#include "expenses/ExpensesDoc.h"

CExpensesDoc::CExpensesDoc(ExpensePageMaker pageMaker) : m_pageMaker(std::move(pageMaker)) {}

void CExpensesDoc::AddPages(wxBookCtrlBase* sheet)
{
    CRecordsetDoc::AddPages(sheet);
    if (m_pageMaker)
        m_pageMaker(sheet, *this);
}
