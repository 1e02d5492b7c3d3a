#pragma once
// The recordsets through which the report engine reads a report's definition: its components (a
// tree by ParentID and LocalID), the table styles, and the parameter definitions. Each is a
// recordset of the database layer with the definition's columns read by name from the current row
// (a Null text reads as empty, a Null number as 0, a Null Yes/No as false).

#include <map>
#include <utility>
#include <vector>

#include "platform/db/Recordset.h"
#include "reports/ReportParamInfo.h"

class CReportComponentsSet : public db::Recordset
{
public:
    explicit CReportComponentsSet(db::Database& database) : db::Recordset(database) {}

    // "[ReportComponents]" unless an SQL text is given.
    void Open(OpenType type = OpenType::Dynaset, const wxString& sql = "[ReportComponents]",
              int options = 0);

    // Move to the first or next component whose ParentID is the parent's local id.
    bool FindFirstChild(int parentLocalId);
    bool FindNextChild(int parentLocalId);

    int GetId() const;
    int GetReportId() const;
    wxString GetSql() const;
    int GetParentId() const;
    int GetTableStyleId() const;
    wxString GetHiddenFields() const;
    wxString GetJoinCondition() const;
    wxString GetColWidth() const;
    wxString GetHeader() const;
    wxString GetColFlags() const;
    int GetLocalId() const;
};

class CReportTableStylesSet : public db::Recordset
{
public:
    explicit CReportTableStylesSet(db::Database& database) : db::Recordset(database) {}

    void Open(OpenType type = OpenType::Dynaset, const wxString& sql = "[ReportTableStyles]",
              int options = 0);

    bool FindStyle(int id);

    int GetId() const;
    wxString GetName() const;
    wxString GetFlags() const;
    wxString GetTableAttributes() const;
    wxString GetHeaderCellAttributes() const;
    wxString GetHeaderCellPrefix() const;
    wxString GetHeaderCellSuffix() const;
    wxString GetCellAttributes() const;
    wxString GetCellPrefix() const;
    wxString GetCellSuffix() const;
    wxString GetChildCellAttributes() const;
    wxString GetChildCellPrefix() const;
    wxString GetChildCellSuffix() const;
};

class CReportParametersSet : public db::Recordset
{
public:
    explicit CReportParametersSet(db::Database& database)
        : db::Recordset(database), m_database(database)
    {
    }

    // "SELECT * FROM ReportParametersQuery WHERE ReportID=%d ORDER BY ID".
    void OpenForReport(int reportId, OpenType type = OpenType::Snapshot, int options = db::ReadOnly);

    // The current row as a parameter, unset and without a value.
    CReportParamInfo ReadParamInfo() const;
    // Copies the rows, from the first, into at most maximum slots; count is how many were copied.
    // The number of rows walked is returned, so a caller sees when there were too many.
    int LoadParameters(CReportParamInfo* slots, int& count, int maximum);

    wxString GetLabel() const;
    wxString GetLabelPrefix() const;
    wxString GetLabelSuffix() const;
    wxString GetValuePrefix() const;
    wxString GetValueSuffix() const;
    wxString GetShortLabel() const;

private:
    db::Database& m_database;
};

// Field readers of any recordset by name: a Null text is empty, a Null number 0, Null Yes/No false.
wxString FieldText(const db::Recordset& recordset, const wxString& field);
int FieldInt(const db::Recordset& recordset, const wxString& field);
bool FieldBool(const db::Recordset& recordset, const wxString& field);

// One table style's texts, as a report's components use them.
struct CReportTableStyle
{
    wxString flags;
    wxString tableAttributes;
    wxString headerCellAttributes;
    wxString headerCellPrefix;
    wxString headerCellSuffix;
    wxString cellAttributes;
    wxString cellPrefix;
    wxString cellSuffix;
    wxString childCellAttributes;
    wxString childCellPrefix;
    wxString childCellSuffix;
};

// One component of a report's definition, as the page is written from it.
struct CReportComponentRow
{
    int id = 0;
    int localId = 0;
    int parentId = -1;
    int tableStyleId = 0;
    wxString sql;
    wxString hiddenFields;
    wxString joinCondition;
    wxString colWidth;
    wxString header;
    wxString colFlags;
};

// A report's properties from [Reports], with its style sheet put together.
struct CReportProperties
{
    wxString name;
    wxString sysName;
    wxString flags;
    wxString bodyAttributes;
    wxString htmlPrefix;
    wxString htmlSuffix;
    wxString styleSheet;
    wxString rect;
};

// The report definitions a run reads: table styles, report identifiers and properties, and the
// run rights of the login, each read from the database once and kept for the object's life. A
// report run keeps one for itself; a page that runs another report as a step of its computation
// (once per employee, day or visit) gives every step the same one, so that the steps read the
// definitions once for the whole computation. A definition changed meanwhile is read by the
// next run.
class CReportDefinitionCache
{
public:
    // The style of that ID, or nullptr when there is none.
    const CReportTableStyle* FindStyle(db::Database& database, int id);
    // The ID of the report of that SysName; 0 when there is none.
    int FindReportId(db::Database& database, const wxString& sysName);
    // The properties of the report of that ID; nullptr when there is no such report.
    const CReportProperties* FindReport(db::Database& database, int reportId);
    // The components of the report of that ID, in ID order.
    const std::vector<CReportComponentRow>& Components(db::Database& database, int reportId);
    // Whether the login's roles may run the report of that SysName.
    bool MayRun(db::Database& database, const wxString& login, const wxString& sysName);

private:
    bool m_stylesRead = false;
    std::map<int, CReportTableStyle> m_styles;
    std::map<wxString, int> m_reportIds;
    std::map<int, CReportProperties> m_reports;
    std::map<int, std::vector<CReportComponentRow>> m_components;
    std::map<std::pair<wxString, wxString>, bool> m_rights;
};

