#pragma once
// The staff journal's document: the employees in a list above the employee card. The card's pages
// (personal data, work, payments, sales plans) are windows of the staff pages' library, which the
// program hands the document as the maker of its pages; the document decides which pages a card
// shows, what a new employee starts with and when an employee may be deleted.

#include <functional>
#include <vector>

#include "records/RecordsetDoc.h"

class CEmpDoc;

// The pages of the employee card, in their order.
enum class EmpCardPage
{
    Private, // "Личная"
    Work,    // "Служебная"
    Finance, // "Финансы"
    Plans,   // "План продаж"
};

// Makes one page of the card for the document and adds it to the sheet.
using EmpPageMaker = std::function<void(EmpCardPage page, wxBookCtrlBase* sheet, CEmpDoc& document)>;

class CEmpDoc : public CRecordsetDoc
{
public:
    explicit CEmpDoc(EmpPageMaker pageMaker = {});

    // The personal and work pages always; payments and plans only for a saved employee, so the
    // sheet of a new employee has the first two.
    std::vector<EmpCardPage> GetCardPages();
    void AddPages(wxBookCtrlBase* sheet) override;
    // A new employee's code is the number the database gave its row.
    void InitNewRecord(db::Recordset& recordset) override;
    // NameForList of the current employee; empty without one.
    wxString GetRecordName() override;
    // An employee that other records name is not deleted (the user is told which); otherwise the
    // framework's question.
    bool ConfirmDelete() override;
    // The same reference check before each employee is deleted, several from the list included.
    bool CanDeleteRecord(db::Recordset& recordset) override;
    // The reference check again inside the deletion's transaction (an employee that another
    // workstation's record names meanwhile stays); the employee's sales plans with their
    // intervals go in that transaction.
    bool OnDeleteRecord(db::Recordset& recordset) override;

protected:
    std::unique_ptr<db::Recordset> CreateRecordset() override;

private:
    bool RefuseReferencedEmployee(db::Recordset& recordset);

    EmpPageMaker m_pageMaker;
};

// Empty when no record names the employee; otherwise the refusal, a line for each table and column
// that does ("employees/cannot-delete/…").
wxString FindEmployeeReferences(int employeeId);
