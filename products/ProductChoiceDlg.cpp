/*
 * Shows product rows in a list dialog and keeps the articul of the row selected on OK. The
 * constructor loads the layout, adds the columns and copies the rows into the list, so the
 * recordset is not needed once it returns. DoModal then runs the dialog, and GetArticul has its
 * answer after wxID_OK.
 */
#include "products/ProductChoiceDlg.h"

#include <wx/listctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/ModalRun.h"
#include "products/ProductsSet.h"

CProductChoiceDlg::CProductChoiceDlg(db::Recordset& recordset, wxWindow* parent)
{
    wxXmlResource::Get()->LoadDialog(this, parent, "IDD_PRODUCT_CHOICE");
    m_list = XRCCTRL(*this, "1078", wxListCtrl);
    struct Column
    {
        const char* title;
        int width;
        wxListColumnFormat align;
    };
    // The order has to match the cells of ProductChoiceRow: cell 0 becomes the item text that OnOK
    // reads back as the articul, cells 1 to 4 fill the other columns.
    const Column columns[] = {{"Артикул", 70, wxLIST_FORMAT_LEFT},  {"Наименование", 250, wxLIST_FORMAT_LEFT},
                              {"Цена", 80, wxLIST_FORMAT_RIGHT},    {"Группа", 150, wxLIST_FORMAT_LEFT},
                              {"Услуга", 50, wxLIST_FORMAT_RIGHT}};
    for (const Column& column : columns)
        m_list->AppendColumn(wxString::FromUTF8(column.title), column.align, column.width);
    long item = 0;
    for (const ProductChoiceRow& row : ReadProductChoiceRows(recordset))
    {
        const long index = m_list->InsertItem(item++, row[0]);
        for (int column = 1; column < 5; ++column)
            m_list->SetItem(index, column, row[column]);
    }
    Bind(wxEVT_BUTTON, &CProductChoiceDlg::OnOK, this, wxID_OK);
}

int CProductChoiceDlg::DoModal()
{
    return ui::RunModal(*this);
}

void CProductChoiceDlg::OnOK(wxCommandEvent&)
{
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    m_articul = selected == -1 ? wxString() : m_list->GetItemText(selected, 0);
    EndModal(wxID_OK);
}
