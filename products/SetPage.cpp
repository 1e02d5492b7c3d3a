/*
 * Edits what a set consists of and works out its norma. CSetPage lists the entries of the current
 * product through a list document of its own, filtered by m_articul, and opens CSetEntryPage in a
 * sheet to add or change one. The sheet page writes its entry itself, whereas the markup goes into
 * the product's record through SaveRecord. The norma is computed on demand and written after a
 * confirmation, past the record being shown, so the views are then told to reload it.
 */
#include "products/SetPage.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "app/AppDatabase.h"
#include "app/Conversions.h"
#include "app/DaoComboBox.h"
#include "app/DbFunctions.h"
#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/db/Database.h"
#include "platform/ui/MessageBox.h"
#include "products/MeasureUnitDialogs.h"
#include "products/NumberEdit.h"
#include "records/RecListView.h"
#include "records/RecSpinButton.h"
#include "products/ProductsDoc.h"
#include "records/UpdateHints.h"

namespace {


wxTextCtrl* TextIn(wxWindow* parent, const char* name)
{
    return dynamic_cast<wxTextCtrl*>(parent->FindWindow(name));
}

} // namespace

CSetEntryPage::CSetEntryPage() : CSheetPage("IDD_SET_ENTRY") {}

void CSetEntryPage::SetProductArticul(const wxString& articul)
{
    // The whole input is replaced, so nothing of an earlier entry remains, and of the two setters
    // the last one called wins. It has to be called before the sheet runs, because OnInitDialog
    // decides from this input whether to load an entry.
    m_entry = SetEntryInput();
    m_entry.productArticul = articul;
}

void CSetEntryPage::SetEntryID(int entryId)
{
    m_entry = SetEntryInput();
    m_entry.entryId = entryId;
}

void CSetEntryPage::OnInitDialog()
{
    m_spin = new CRecSpinButton(this, 1079);
    // The dialog resource holds only a placeholder under this name; the spin button created in
    // code takes its place and its position in the layout.
    wxXmlResource::Get()->AttachUnknownControl("1079", m_spin, this);
    wxTextCtrl* articul = TextIn(this, "1054");
    m_spin->SetBuddy(articul);
    CRecSpinCtrl& logic = m_spin->GetLogic();
    // This query and the choice query below both leave out obsolete products. Keep the two
    // conditions alike, or the choice could offer a product that the spin button's own rows lack.
    logic.Open(GetAppDatabase(), "SELECT [Articul], [Name], [NormaStr] FROM [ProductsQuery] WHERE IsObsolete=FALSE");
    logic.BindField(1, TextIn(this, "1055")->GetId(), wxString());
    logic.BindField(2, TextIn(this, "1057")->GetId(), wxString());
    logic.SetFindOptions("[Articul]={0}", "[Articul] LIKE {1}",
                         "SELECT * FROM [ProductsQuery] WHERE [Articul] LIKE {1} AND IsObsolete=FALSE", "ProductChoice",
                         GetMessageText("common/invalid-product-articul"), false);
    auto* unit = dynamic_cast<CDaoComboBox*>(FindWindow("1203"));
    unit->Init(GetAppDatabase(), false);
    unit->Fill("SELECT [Code] FROM [Units] ORDER BY [ID]");
    FindWindow("1228")->Bind(wxEVT_BUTTON, [this, unit](wxCommandEvent&) { RunAddMeasureUnit(this, {unit}); });
    FindWindow("1229")->Bind(wxEVT_BUTTON, [this, unit](wxCommandEvent&) { RunDeleteMeasureUnit(this, unit, {unit}); });
    if (IsNew())
        return;
    LoadSetEntry(m_entry.entryId, m_entry);
    // ChangeValue fills the field without sending a text event, so loading an entry is not taken
    // for typing.
    articul->ChangeValue(m_entry.entryArticul);
    TextIn(this, "1025")->ChangeValue(DoubleToText(m_entry.quantity));
    unit->ChangeValue(m_entry.unit);
    unit->SelectByTextKey(m_entry.unit);
    // The lookup comes last because it needs the articul already in its field.
    logic.FindTyped(true);
}

bool CSetEntryPage::OnKillActive()
{
    // The input is gathered in a copy, and m_entry changes only after a successful write. A
    // refused attempt leaves it as it was.
    SetEntryInput entry = m_entry;
    entry.entryArticul = TextIn(this, "1054")->GetValue();
    entry.unit = dynamic_cast<CDaoComboBox*>(FindWindow("1203"))->GetValue();
    if (!ReadNumberEdit(TextIn(this, "1025"), entry.quantity))
        return false;
    bool stored = false;
    // StoreSetEntry answers twice: the fault tells what is wrong with the input, and the flag
    // tells whether the entry was written. No fault alone is therefore not enough to close the
    // sheet.
    switch (StoreSetEntry(entry, stored))
    {
    case SetEntryFault::MissingArticul:
        ui::MessageBox(GetMessageText("products/missing-articul-for-kit"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        TextIn(this, "1054")->SetFocus();
        return false;
    case SetEntryFault::ZeroQuantity:
        ui::MessageBox(GetMessageText("products/missing-quantity"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
        TextIn(this, "1025")->SetFocus();
        return false;
    // No message is shown here for this fault, but the sheet stays open.
    case SetEntryFault::NotConverted: return false;
    case SetEntryFault::None: break;
    }
    // An entry that could not be written keeps the sheet open with the input.
    if (!stored)
        return false;
    m_entry = entry;
    return true;
}

CSetPage::CSetPage(wxWindow* parent, CRecordsetDoc* document)
    : CRecPage(parent, document, "IDD_SET"), m_entries(std::make_unique<CRecordsetDoc>())
{
    // The entries live in a separate document, so adding, editing or deleting them does not go
    // through the product's recordset. The query names no product; RequeryEntries narrows it
    // later.
    m_list = MakeEmbeddedList(this, "1122", *m_entries, "SetForProduct", "SELECT * FROM SetEntriesQuery",
                              {[this] { OnAddEntry(); }, [this] { OnEditEntry(); }, [this] { OnDeleteEntry(); }});
    WatchChanges(FindWindow("1143"));
    FindWindow("1142")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddEntry(); });
    FindWindow("1024")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditEntry(); });
    FindWindow("1023")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteEntry(); });
    FindWindow("1012")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCalcNorma(); });
}

CSetPage::~CSetPage()
{
    // Members are destroyed before the base class destroys the child windows, so the list would
    // outlive m_entries and point to a dead document. Detaching it first prevents that.
    if (m_list)
        m_list->SetDocument(nullptr);
}

void CSetPage::LoadRecord(db::Recordset& recordset)
{
    try
    {
        CRecPage::LoadRecord(recordset);
    }
    catch (const CUserException&)
    {
        // The articul is cleared before the requery, which then filters to no rows. In the other
        // order the list would keep the entries of the previous product.
        m_articul.clear();
        RequeryEntries();
        TextIn(this, "1143")->ChangeValue(wxString());
        throw;
    }
    m_articul = GetFieldString(recordset, "Articul");
    RequeryEntries();
    // The field holds a fraction and the page shows a percentage: 0.25 appears as 25, and
    // SaveRecord turns 25 back into 0.25. Seven significant digits match the precision of a float.
    TextIn(this, "1143")->ChangeValue(FormatNumberText("%.7g", GetFieldFloat(recordset, "NormaExtra") * 100.0f));
}

bool CSetPage::Validate(db::Recordset&)
{
    // The number is read only to check the text and is then dropped; SaveRecord parses the field
    // again and relies on this check having passed.
    double markup = 0;
    return ReadNumberEdit(TextIn(this, "1143"), markup);
}

void CSetPage::SaveRecord(db::Recordset& recordset)
{
    CRecPage::SaveRecord(recordset);
    double markup = 0;
    ParseNumberText(TextIn(this, "1143")->GetValue(), markup);
    SetFieldFloat(recordset, "NormaExtra", float(markup * 0.01));
}

void CSetPage::RequeryEntries()
{
    db::Recordset* entries = m_entries->GetRecordset();
    // Until the list's recordset is open, there is nothing to filter.
    if (!entries || !entries->IsOpen())
        return;
    try
    {
        // Without an articul the filter is a condition that no row meets, so the list is empty
        // instead of showing the entries of all sets.
        m_entries->SetFilter(m_articul.empty() ? wxString("False") : "[ProductArticul]=" + SqlTextLiteral(m_articul));
    }
    catch (const db::Exception& error)
    {
        // A database error is reported here and not passed on, so LoadRecord can still finish, or
        // rethrow its own exception.
        ReportDaoException(error, error.GetMessage(), error.GetSql(), __FILE__, __LINE__);
    }
}

int CSetPage::GetChosenEntry() const
{
    return GetChosenRowId(*m_list, *m_entries);
}

void CSetPage::RunEntrySheet(CSetEntryPage* page)
{
    CPageSheet sheet(this, GetMessageText("dlg/create-set-entry-rate"));
    if (!sheet.AddPage(page, wxString::FromUTF8("Элемент набора")) || !sheet.Run())
        return;
    // The new or changed row appears only after the requery, so the views are notified second. A
    // cancelled sheet leaves the list untouched.
    RequeryEntries();
    m_entries->UpdateViews(nullptr, 0x20200);
}

void CSetPage::OnAddEntry()
{
    // An entry belongs to its set by the articul, so without one there is nothing to add to.
    if (m_articul.empty())
        return;
    auto* page = new CSetEntryPage();
    page->SetProductArticul(m_articul);
    RunEntrySheet(page);
}

void CSetPage::OnEditEntry()
{
    // GetChosenEntry gives 0 when no row is chosen; the user is then asked to select one.
    const int entry = GetChosenEntry();
    if (entry == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    auto* page = new CSetEntryPage();
    page->SetEntryID(entry);
    RunEntrySheet(page);
}

void CSetPage::OnDeleteEntry()
{
    const int entry = GetChosenEntry();
    if (entry == 0)
    {
        ui::MessageBox(GetMessageText("common/select-item"), wxString(), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // The chosen row is the list's current one: the list document deletes it after asking.
    m_entries->DeleteRecord();
}

void CSetPage::OnCalcNorma()
{
    CRecordsetDoc* document = GetDocument();
    if (!document || m_articul.empty())
        return;
    // The computation receives only the articul and cannot see values still being typed on the
    // page, such as a new markup. The edit therefore has to be finished first.
    if (!document->ConfirmEndEdit())
    {
        ui::MessageBox(GetMessageText("common/save-and-repeat"), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return;
    }
    const SetNormaResult result = ComputeSetNorma(m_articul);
    // A refusal arrives as the key of the message to show; in that case nothing is asked or
    // written.
    if (!result.refusalKey.empty())
    {
        ui::MessageBox(GetMessageText(result.refusalKey), wxString(), ui::MB_OK | ui::MB_ICONSTOP);
        return;
    }
    const wxString kind = GetMessageText(result.abstract ? "products/of-abstract-goods" : "products/of-service");
    // The markup is a fraction here too, so 0.25 is shown to the user as 25. Any answer but Yes
    // leaves the stored norma alone.
    if (ui::MessageBox(FormatMessageText("products/confirm-calc-norma", kind, result.markup * 100, result.norma,
                                         result.currency),
                       wxString(), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The write goes by articul and not through the document's recordset, so the page would keep
    // showing the old norma without this reload. A failed write skips it.
    if (WriteSetNorma(m_articul, result.norma, result.currency))
        document->UpdateViews(nullptr, products_hint::kRecordReload);
}
