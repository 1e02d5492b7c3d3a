#include "reports/ReportSets.h"

#include "app/Conversions.h"

wxString FieldText(const db::Recordset& recordset, const wxString& field)
{
    const ole::Variant value = recordset.GetFieldValue(field);
    if (value.GetType() == ole::VarType::Text)
        return value.GetText();
    return VariantToText(value);
}

int FieldInt(const db::Recordset& recordset, const wxString& field)
{
    return VariantToInt(recordset.GetFieldValue(field));
}

bool FieldBool(const db::Recordset& recordset, const wxString& field)
{
    return OleVariantToBool(recordset.GetFieldValue(field));
}

void CReportComponentsSet::Open(OpenType type, const wxString& sql, int options)
{
    db::Recordset::Open(type, sql, options);
}

bool CReportComponentsSet::FindFirstChild(int parentLocalId)
{
    return FindFirst(wxString::Format("ParentID=%d", parentLocalId));
}

bool CReportComponentsSet::FindNextChild(int parentLocalId)
{
    return FindNext(wxString::Format("ParentID=%d", parentLocalId));
}

int CReportComponentsSet::GetId() const { return FieldInt(*this, "ID"); }
int CReportComponentsSet::GetReportId() const { return FieldInt(*this, "ReportID"); }
wxString CReportComponentsSet::GetSql() const { return FieldText(*this, "SQL"); }
int CReportComponentsSet::GetParentId() const { return FieldInt(*this, "ParentID"); }
int CReportComponentsSet::GetTableStyleId() const { return FieldInt(*this, "TableStyleID"); }
wxString CReportComponentsSet::GetHiddenFields() const { return FieldText(*this, "HiddenFields"); }
wxString CReportComponentsSet::GetJoinCondition() const { return FieldText(*this, "JoinCondition"); }
wxString CReportComponentsSet::GetColWidth() const { return FieldText(*this, "ColWidth"); }
wxString CReportComponentsSet::GetHeader() const { return FieldText(*this, "Header"); }
wxString CReportComponentsSet::GetColFlags() const { return FieldText(*this, "ColFlags"); }
int CReportComponentsSet::GetLocalId() const { return FieldInt(*this, "LocalID"); }

void CReportTableStylesSet::Open(OpenType type, const wxString& sql, int options)
{
    db::Recordset::Open(type, sql, options);
}

bool CReportTableStylesSet::FindStyle(int id)
{
    return FindFirst(wxString::Format("[ID]=%d", id));
}

int CReportTableStylesSet::GetId() const { return FieldInt(*this, "ID"); }
wxString CReportTableStylesSet::GetName() const { return FieldText(*this, "Name"); }
wxString CReportTableStylesSet::GetFlags() const { return FieldText(*this, "Flags"); }
wxString CReportTableStylesSet::GetTableAttributes() const { return FieldText(*this, "TableAttributes"); }
wxString CReportTableStylesSet::GetHeaderCellAttributes() const { return FieldText(*this, "HeaderCellAttributes"); }
wxString CReportTableStylesSet::GetHeaderCellPrefix() const { return FieldText(*this, "HeaderCellPrefix"); }
wxString CReportTableStylesSet::GetHeaderCellSuffix() const { return FieldText(*this, "HeaderCellSuffix"); }
wxString CReportTableStylesSet::GetCellAttributes() const { return FieldText(*this, "CellAttributes"); }
wxString CReportTableStylesSet::GetCellPrefix() const { return FieldText(*this, "CellPrefix"); }
wxString CReportTableStylesSet::GetCellSuffix() const { return FieldText(*this, "CellSuffix"); }
wxString CReportTableStylesSet::GetChildCellAttributes() const { return FieldText(*this, "ChildCellAttributes"); }
wxString CReportTableStylesSet::GetChildCellPrefix() const { return FieldText(*this, "ChildCellPrefix"); }
wxString CReportTableStylesSet::GetChildCellSuffix() const { return FieldText(*this, "ChildCellSuffix"); }

void CReportParametersSet::OpenForReport(int reportId, OpenType type, int options)
{
    Open(type, wxString::Format("SELECT * FROM ReportParametersQuery WHERE ReportID=%d ORDER BY ID", reportId),
         options);
}

CReportParamInfo CReportParametersSet::ReadParamInfo() const
{
    CReportParamInfo info;
    info.ID = FieldInt(*this, "ID");
    info.Name = FieldText(*this, "Name");
    info.Type = FieldText(*this, "Type");
    info.Comments = FieldText(*this, "Comments");
    info.Label = FieldText(*this, "Label");
    info.ShortLabel = FieldText(*this, "ShortLabel");
    info.DefaultValue = FieldText(*this, "DefaultValue");
    info.SQL = FieldText(*this, "SQL");
    info.ShowInReport = FieldBool(*this, "ShowInReport");
    info.ShowInFileName = FieldBool(*this, "ShowInFileName");
    info.IsHidden = FieldBool(*this, "IsHidden");
    info.Def = FieldText(*this, "Def");
    info.Database = &m_database;
    return info;
}

int CReportParametersSet::LoadParameters(CReportParamInfo* slots, int& count, int maximum)
{
    count = 0;
    int rows = 0;
    if (IsBOF() && IsEOF())
        return 0;
    for (MoveFirst(); !IsEOF(); MoveNext(), ++rows)
    {
        if (count < maximum)
            slots[count++] = ReadParamInfo();
    }
    return rows;
}

wxString CReportParametersSet::GetLabel() const { return FieldText(*this, "Label"); }
wxString CReportParametersSet::GetLabelPrefix() const { return FieldText(*this, "LabelPrefix"); }
wxString CReportParametersSet::GetLabelSuffix() const { return FieldText(*this, "LabelSuffix"); }
wxString CReportParametersSet::GetValuePrefix() const { return FieldText(*this, "ValuePrefix"); }
wxString CReportParametersSet::GetValueSuffix() const { return FieldText(*this, "ValueSuffix"); }
wxString CReportParametersSet::GetShortLabel() const { return FieldText(*this, "ShortLabel"); }
