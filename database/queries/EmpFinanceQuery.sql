-- The payments to employees with the payment type's name.
SELECT ep.[ID], ep.[EmployeeID], ep.[TypeID], ept.[Name] AS [TypeName], ep.[PayDay], ep.[FromDate], ep.[ToDate], ep.[Sum], ep.[Calculated]
FROM [EmpPayments] AS ep LEFT JOIN [EmpPaymentsTypes] AS ept ON ep.[TypeID] = ept.[ID]
