/*
 * Connects the staff windows to the rest of the program at start-up: a document template for the
 * employees' journal and four handlers in the shared report command services. The template makes
 * each document with MakeEmpCardPage, which builds a requested card page and adds it to a given
 * book control.
 */
#include "staff/StaffProgram.h"

#include <wx/bookctrl.h>
#include <wx/tokenzr.h>

#include "platform/ui/StringTable.h"
#include "records/RecordDocument.h"
#include "records/SplitFrame.h"
#include "reports/ReportCommandExecuter.h"
#include "staff/EmpDoc.h"
#include "staff/EmpFinancePage.h"
#include "staff/EmpPlansPage.h"
#include "staff/EmpPrivatePage.h"
#include "staff/EmpWorkPage.h"
#include "staff/SalaryRulePage.h"

namespace {

// The document string of the staff journal: its document name and its title.
const unsigned kEmployeesDocString = 141;

void MakeEmpCardPage(EmpCardPage page, wxBookCtrlBase* sheet, CEmpDoc& document)
{
    // Each page gets the book as its parent window, so it is destroyed along with it.
    switch (page)
    {
    case EmpCardPage::Private:
        sheet->AddPage(new CEmpPrivatePage(sheet, &document), wxString::FromUTF8("Личная"));
        break;
    case EmpCardPage::Work:
        sheet->AddPage(new CEmpWorkPage(sheet, &document), wxString::FromUTF8("Служебная"));
        break;
    case EmpCardPage::Finance:
        sheet->AddPage(new CEmpFinancePage(sheet, &document), wxString::FromUTF8("Финансы"));
        break;
    case EmpCardPage::Plans:
        sheet->AddPage(new CEmpPlansPage(sheet, &document), wxString::FromUTF8("План продаж"));
        break;
    }
}

} // namespace

void RegisterStaffTemplates(wxDocManager& manager)
{
    // Empty pieces are kept so that positions hold: piece 1 is the document name, piece 2 the
    // title. With only one piece both fall back to Employees, and the view name becomes
    // EmployeesView.
    const wxArrayString names = wxStringTokenize(ui::LoadString(kEmployeesDocString), "\n", wxTOKEN_RET_EMPTY_ALL);
    const wxString documentName = names.size() > 1 ? names[1] : wxString("Employees");
    const wxString title = names.size() > 2 ? names[2] : documentName;
    new CRecordDocTemplate(&manager, title, documentName, documentName + "View", CLASSINFO(CSplitFrameView),
                           [] { return std::make_unique<CEmpDoc>(MakeEmpCardPage); });
}

void InstallStaffReportCommands(std::function<wxWindow*()> parent)
{
    // The parent function is copied into each handler and called only when a command runs, so the
    // main window need not exist yet at this point.
    ReportCommandServices& services = GetReportCommandServices();
    services.newSalaryRule = [parent](int qualificationId) {
        return RunNewSalaryRuleSheet(parent(), qualificationId);
    };
    services.editSalaryRule = [parent](int ruleId) { return RunEditSalaryRuleSheet(parent(), ruleId); };
    services.editEmpPayment = [parent](int paymentId) { return RunEditPaymentSheet(parent(), paymentId); };
    services.editSalaryPayment = [parent](int employeeId, const wxString& fromDate, const wxString& toDate) {
        return RunSalaryPaymentSheet(parent(), employeeId, fromDate, toDate);
    };
}
