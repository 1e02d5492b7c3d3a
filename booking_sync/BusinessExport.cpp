#include "booking_sync/BusinessExport.h"

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/xml/Xml.h"

namespace {

void SetXmlAttribute(xml::Node element, const char* name, const wxString& value)
{
    element.SetAttribute(name, value.utf8_string());
}

wxString Text(db::Recordset& row, const char* field)
{
    return VariantToText(row.GetFieldValue(field));
}

int Int(db::Recordset& row, const char* field)
{
    return VariantToInt(row.GetFieldValue(field));
}

// Runs the statement and calls add for each row.
void EachRow(db::Database& database, const wxString& sql,
             const std::function<void(db::Recordset&)>& add)
{
    db::Recordset row(database);
    row.Open(db::Recordset::OpenType::Snapshot, sql, db::ForwardOnlyOption);
    for (; !row.IsEOF(); row.MoveNext())
        add(row);
}

wxString HourOf(wxString timeText)
{
    if (timeText.Trim(true).Trim(false).empty())
        return "-1";
    const ole::DateTime time = ParseTimeText(timeText);
    return IntToText(time.IsValid() ? time.GetHour() : -1);
}

} // namespace

wxString BuildBusinessDocument(db::Database& database,
                               const std::function<wxString(const wxString&)>& constants,
                               const ole::DateTime& today)
{
    xml::Document document;
    document.AddDeclaration("1.0", "utf-8");
    xml::Node business = document.AppendElement("business");
    SetXmlAttribute(business, "url", constants("%ov_url%"));
    SetXmlAttribute(business, "name", constants("%apptitle%"));
    SetXmlAttribute(business, "category", wxString::FromUTF8("Салоны красоты"));

    xml::Node units = business.AppendElement("serviceUnits");
    EachRow(database, "SELECT * FROM EmployeesQuery", [&](db::Recordset& row) {
        xml::Node unit = units.AppendElement("serviceUnit");
        SetXmlAttribute(unit, "extID", IntToText(Int(row, "ID")));
        SetXmlAttribute(unit, "name", Text(row, "NameForList"));
    });

    xml::Node services = business.AppendElement("services");
    EachRow(database, "SELECT * FROM Products WHERE TypeID=30 ORDER BY Name",
            [&](db::Recordset& row) {
                xml::Node service = services.AppendElement("service");
                SetXmlAttribute(service, "extID", IntToText(Int(row, "ID")));
                SetXmlAttribute(service, "name", Text(row, "Name"));
                const ole::DateTime duration = VariantToDate(row.GetFieldValue("Duration"));
                // An empty Duration books a visit of no set length.
                const int minutes =
                    duration.IsValid() ? duration.GetHour() * 60 + duration.GetMinute() : 0;
                SetXmlAttribute(service, "duration", IntToText(minutes));
            });

    xml::Node persons = business.AppendElement("persons");
    EachRow(database, "SELECT * FROM Clients", [&](db::Recordset& row) {
        xml::Node person = persons.AppendElement("person");
        const int personId = Int(row, "ovPersonID");
        if (personId != 0)
            SetXmlAttribute(person, "id", IntToText(personId));
        SetXmlAttribute(person, "extID", IntToText(Int(row, "ID")));
        SetXmlAttribute(person, "firstName", Text(row, "FirstName"));
        SetXmlAttribute(person, "lastName", Text(row, "LastName"));
        SetXmlAttribute(person, "patronymic", Text(row, "Patronymic"));
        SetXmlAttribute(person, "code", Text(row, "ScanCode"));
        SetXmlAttribute(person, "gender", Text(row, "Gender"));
    });

    xml::Node schedules = business.AppendElement("schedules");
    for (int offset : {-1, 0, 1})
    {
        const ole::DateTime shifted = AddMonths(today, offset);
        const ole::DateTime first(shifted.GetYear(), shifted.GetMonth(), 1);
        const ole::DateTime last = LastDayOfMonth(first);
        xml::Node schedule = schedules.AppendElement("schedule");
        SetXmlAttribute(schedule, "StartDate", FormatDateText(first));
        SetXmlAttribute(schedule, "EndDate", FormatDateText(last));
        SetXmlAttribute(schedule, "StartHour", HourOf(constants("%appointment_begin%")));
        SetXmlAttribute(schedule, "EndHour", HourOf(constants("%appointment_end%")));
        SetXmlAttribute(schedule, "SamplingMinutes", constants("%appointment_sampling_minutes%"));
        EachRow(database,
                MakeSql("SELECT * FROM WorkDays WHERE Day BETWEEN {0} AND {1}",
                        SqlDateLiteral(first), SqlDateLiteral(last)),
                [&](db::Recordset& row) {
                    xml::Node day = schedule.AppendElement("workday");
                    SetXmlAttribute(day, "date",
                                    FormatDateText(VariantToDate(row.GetFieldValue("Day"))));
                    SetXmlAttribute(day, "ServiceUnitExtID", IntToText(Int(row, "EmployeeID")));
                });
    }

    return wxString::FromUTF8(document.Save());
}
