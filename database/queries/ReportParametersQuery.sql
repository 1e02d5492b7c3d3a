-- Parameter definitions of the reports; ascending ID is the parameter order of a report.
SELECT [ID], [ReportID], [Name], [Label], [ShortLabel], [Type], [LabelPrefix], [LabelSuffix], [ValuePrefix], [ValueSuffix], [DefaultValue], [SQL], [Comments], [ShowInReport], [ShowInFileName], [IsHidden], [Def]
FROM [ReportParameters]
