#include "booking_sync/BusinessExport.h"

#include <sstream>

#include <pugixml.hpp>

#include "app/Conversions.h"
#include "app/DbFunctions.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

namespace {

void SetXmlAttribute(pugi::xml_node element, const char* name, const wxString& value)
{
    element.remove_attribute(name);
    element.append_attribute(name).set_value(value.utf8_string().c_str());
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
    pugi::xml_document document;
    document.append_child(pugi::node_declaration).set_name("xml");
    pugi::xml_node declaration = document.first_child();
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";

    pugi::xml_node business = document.append_child("business");
    SetXmlAttribute(business, "url", constants("%ov_url%"));
    SetXmlAttribute(business, "name", constants("%apptitle%"));
    SetXmlAttribute(business, "category", wxString::FromUTF8("Салоны красоты"));

    pugi::xml_node units = business.append_child("serviceUnits");
    EachRow(database, "SELECT * FROM EmployeesQuery", [&](db::Recordset& row) {
        pugi::xml_node unit = units.append_child("serviceUnit");
        SetXmlAttribute(unit, "extID", IntToText(Int(row, "ID")));
        SetXmlAttribute(unit, "name", Text(row, "NameForList"));
    });

    pugi::xml_node services = business.append_child("services");
    EachRow(database, "SELECT * FROM Products WHERE TypeID=30 ORDER BY Name",
            [&](db::Recordset& row) {
                pugi::xml_node service = services.append_child("service");
                SetXmlAttribute(service, "extID", IntToText(Int(row, "ID")));
                SetXmlAttribute(service, "name", Text(row, "Name"));
                const ole::DateTime duration = VariantToDate(row.GetFieldValue("Duration"));
                // An empty Duration books a visit of no set length.
                const int minutes =
                    duration.IsValid() ? duration.GetHour() * 60 + duration.GetMinute() : 0;
                SetXmlAttribute(service, "duration", IntToText(minutes));
            });

    pugi::xml_node persons = business.append_child("persons");
    EachRow(database, "SELECT * FROM Clients", [&](db::Recordset& row) {
        pugi::xml_node person = persons.append_child("person");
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

    pugi::xml_node schedules = business.append_child("schedules");
    for (int offset : {-1, 0, 1})
    {
        const ole::DateTime shifted = AddMonths(today, offset);
        const ole::DateTime first(shifted.GetYear(), shifted.GetMonth(), 1);
        const ole::DateTime last = LastDayOfMonth(first);
        pugi::xml_node schedule = schedules.append_child("schedule");
        SetXmlAttribute(schedule, "StartDate", FormatDateText(first));
        SetXmlAttribute(schedule, "EndDate", FormatDateText(last));
        SetXmlAttribute(schedule, "StartHour", HourOf(constants("%appointment_begin%")));
        SetXmlAttribute(schedule, "EndHour", HourOf(constants("%appointment_end%")));
        SetXmlAttribute(schedule, "SamplingMinutes", constants("%appointment_sampling_minutes%"));
        EachRow(database,
                MakeSql("SELECT * FROM WorkDays WHERE Day BETWEEN {0} AND {1}",
                        SqlDateLiteral(first), SqlDateLiteral(last)),
                [&](db::Recordset& row) {
                    pugi::xml_node day = schedule.append_child("workday");
                    SetXmlAttribute(day, "date",
                                    FormatDateText(VariantToDate(row.GetFieldValue("Day"))));
                    SetXmlAttribute(day, "ServiceUnitExtID", IntToText(Int(row, "EmployeeID")));
                });
    }

    std::ostringstream out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return wxString::FromUTF8(out.str());
}
