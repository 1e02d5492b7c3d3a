/*
 * Carries a reminder between its row in [Reminders] and the public fields the page edits.
 * SetNewReminder or SetReminderId comes first, because Load and Save both branch on the state they
 * set. Load then fills the fields and works out whether the type is automatic, Check names the
 * first thing still missing, and Save builds the SQL from whatever the fields hold at that moment.
 * Save does not call Check itself, so the caller has to.
 */
#include "service/Reminder.h"

#include <algorithm>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "app/MessageText.h"
#include "platform/ole/Clock.h"
#include "platform/ui/MessageBox.h"

ReminderTypeRules ReadReminderTypeRules(int typeId)
{
    ReminderTypeRules rules;
    std::unique_ptr<db::Recordset> row =
        OpenSqlRecordset(db::Recordset::OpenType::Snapshot,
                         "SELECT [IsClient], [IsEmployee], [IsAuto] FROM RemindersTypes WHERE ID={0}", IntToText(typeId));
    if (!row || row->IsEOF())
        return rules;
    rules.client = OleVariantToBool(row->GetFieldValue(0));
    rules.employee = OleVariantToBool(row->GetFieldValue(1));
    rules.automatic = OleVariantToBool(row->GetFieldValue(2));
    return rules;
}

CReminder::CReminder() : time(ole::Clock::Now()) {}

void CReminder::SetNewReminder()
{
    m_new = true;
    m_id = 0;
}

void CReminder::SetReminderId(int reminderId)
{
    m_new = false;
    m_id = reminderId;
}

bool CReminder::Load()
{
    // Only the type and the automatic flag are set for a new reminder; the other fields keep what
    // they already hold.
    if (m_new)
    {
        m_automatic = false;
        typeId = QueryInt("SELECT Min([ID]) FROM RemindersTypes");
        // With typeId 0, Check answers NoType until a manual type is chosen.
        if (ReadReminderTypeRules(typeId).automatic)
            typeId = 0;
        return true;
    }
    std::unique_ptr<db::Recordset> row = OpenSqlRecordset(
        db::Recordset::OpenType::Snapshot,
        "SELECT [Time], [TypeID], [Comments], [ClientID], [EmployeeID], [IsDone] FROM Reminders WHERE ID={0}",
        IntToText(m_id));
    if (!row || row->IsEOF())
        return false;
    // A Time that is Null or unreadable leaves the value set at construction, so the field stays a
    // valid date.
    const ole::DateTime stored = GetFieldDate(*row, "Time");
    if (stored.IsValid())
        time = stored;
    typeId = GetFieldInt(*row, "TypeID");
    comments = GetFieldString(*row, "Comments");
    // -1 and Null stand for nobody, as 0 does.
    clientId = std::max(GetFieldInt(*row, "ClientID"), 0);
    employeeId = std::max(GetFieldInt(*row, "EmployeeID"), 0);
    done = GetFieldBool(*row, "IsDone");
    // Needs typeId from the row, so it comes after that read.
    m_automatic = ReadReminderTypeRules(typeId).automatic;
    return true;
}

wxString CReminder::GetTypesQuery() const
{
    // The reminder's own type is added so that the list can still show it, though it is not
    // offered otherwise.
    if (m_automatic)
        return MakeSql("SELECT [ID], [Name] FROM [RemindersTypes] WHERE NOT IsAuto OR [ID]={0} ORDER BY [ID]",
                       IntToText(typeId));
    return "SELECT [ID], [Name] FROM [RemindersTypes] WHERE NOT IsAuto ORDER BY [ID]";
}

ReminderTypeRules CReminder::GetRowRules() const
{
    if (m_automatic)
        return ReminderTypeRules{false, false, true};
    return ReadReminderTypeRules(typeId);
}

CReminder::Refusal CReminder::Check() const
{
    if (m_automatic)
        return Refusal::None;
    // A reminder of no type would be saved with TypeID 0, which no list can name.
    if (typeId <= 0)
        return Refusal::NoType;
    const ReminderTypeRules rules = ReadReminderTypeRules(typeId);
    if (rules.employee && employeeId <= 0)
        return Refusal::NoEmployee;
    if (rules.client && clientId <= 0)
        return Refusal::NoClient;
    return Refusal::None;
}

void CReminder::SetDate(const ole::DateTime& date)
{
    // With time at 14:30 on 3 May and a picked date of 10 May, the result is 10 May 14:30. An
    // invalid date changes nothing.
    if (date.IsValid())
        time = CombineDateTime(DatePart(date), TimePart(time));
}

bool CReminder::Save()
{
    // Cut before quoting, so the limit counts the characters of the comment itself and cannot cut
    // off the closing quote.
    const wxString text = SqlTextLiteral(comments.Left(kMaxComments));
    const wxString doneText = SqlBoolLiteral(done);
    if (!m_new && m_automatic)
        return ExecSql("UPDATE Reminders r SET r.[Comments]={0}, r.[IsDone]={1} WHERE r.[ID]={2}", text, doneText,
                       IntToText(m_id));
    const ReminderTypeRules rules = ReadReminderTypeRules(typeId);
    // The type decides, not the field: a client chosen before switching to a type without one is
    // still in clientId, but Null is written.
    const wxString client = rules.client && clientId > 0 ? IntToText(clientId) : wxString("Null");
    const wxString employee = rules.employee && employeeId > 0 ? IntToText(employeeId) : wxString("Null");
    // CreateTime is written only here; the updates leave it alone.
    if (m_new)
        return ExecSql("INSERT INTO Reminders ([Time], [CreateTime], [TypeID], [Comments], [ClientID], [EmployeeID], "
                       "[IsDone]) VALUES ({0}, {1}, {2}, {3}, {4}, {5}, {6}) ",
                       SqlDateTimeLiteral(time), SqlDateTimeLiteral(ole::Clock::Now()), IntToText(typeId), text,
                       client, employee, doneText);
    return ExecSql("UPDATE Reminders r SET r.[Time]={0}, r.[TypeID]={1}, r.[Comments]={2}, r.[ClientID]={3}, "
                   "r.[EmployeeID]={4}, r.[IsDone]={5} WHERE r.[ID]={6}",
                   SqlDateTimeLiteral(time), IntToText(typeId), text, client, employee, doneText, IntToText(m_id));
}

bool PrepareEditReminder(CReminder& reminder, int reminderId)
{
    // Must precede Load, which would otherwise take the branch for a new reminder.
    reminder.SetReminderId(reminderId);
    if (reminder.Load())
        return true;
    ui::MessageBox(GetMessageText("remind-add/errors/not-found"), wxString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return false;
}
