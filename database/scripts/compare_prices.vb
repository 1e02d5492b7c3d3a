' Сравнение цен каталога с другой базой данных: товары и услуги с другой ценой и те, которых нет в одной из баз
Option Explicit

Const TITLE = "Сравнение цен"
Const LINK = "lnk_compare_Products"
Const SHOWN = 10

Dim fileName, password

' Текст в кавычках для SQL.
Function Quoted(text)
  Quoted = "'" & Replace(text, "'", "''") & "'"
End Function

Function CountOf(fromPart)
  Dim n
  n = SelectIntoString("SELECT Count(*) " & fromPart)
  If n = "" Then n = 0
  CountOf = CLng(n)
End Function

' Первые SHOWN артикулов с разной ценой: название, цена здесь и там.
Function PriceList()
  Dim articul, i, list
  articul = ""
  list = ""
  For i = 1 To SHOWN
    articul = SelectIntoString("SELECT Min(p.Articul) FROM Products p INNER JOIN [" & LINK & "] l " & _
                               "ON p.Articul = l.Articul WHERE p.Price <> l.Price AND p.Articul > " & Quoted(articul))
    If articul = "" Then Exit For
    list = list & "  " & articul & " " & _
           SelectIntoString("SELECT Name FROM Products WHERE Articul = " & Quoted(articul)) & ": " & _
           SelectIntoString("SELECT Price FROM Products WHERE Articul = " & Quoted(articul)) & " / " & _
           SelectIntoString("SELECT Price FROM [" & LINK & "] WHERE Articul = " & Quoted(articul)) & vbCrLf
  Next
  PriceList = list
End Function

Sub Compare()
  Dim differ, onlyHere, onlyThere, report
  ' Связь, оставшаяся от прерванного сравнения, удаляется.
  If CheckTableExists(LINK) Then DropTable LINK
  If Not CreateLinkedTable(";DATABASE=" & fileName & ";PWD=" & password, "Products", LINK) Then Exit Sub

  differ = CountOf("FROM Products p INNER JOIN [" & LINK & "] l ON p.Articul = l.Articul WHERE p.Price <> l.Price")
  onlyHere = CountOf("FROM Products p WHERE NOT EXISTS (SELECT * FROM [" & LINK & "] l WHERE l.Articul = p.Articul)")
  onlyThere = CountOf("FROM [" & LINK & "] l WHERE NOT EXISTS (SELECT * FROM Products p WHERE p.Articul = l.Articul)")
  report = "База для сравнения: " & fileName & vbCrLf & vbCrLf & _
           "С другой ценой: " & differ & vbCrLf
  If differ > 0 Then report = report & "(артикул, название: цена здесь / там)" & vbCrLf & PriceList()
  report = report & "Есть только в этой базе: " & onlyHere & vbCrLf & _
           "Есть только в другой базе: " & onlyThere
  DropTable LINK
  MsgBox report, vbInformation, TITLE
End Sub

fileName = DoFileDialog(True, "mdb", "", "Базы данных (*.mdb)|*.mdb|Все файлы (*.*)|*.*||")
If IsEmpty(fileName) Then
  ' Файл не выбран: сравнивать не с чем.
ElseIf LCase(fileName) = LCase(GetDatabaseFileName()) Then
  MsgBox "Выбрана открытая база данных. Выберите для сравнения другую базу.", vbExclamation, TITLE
ElseIf InStr(fileName, ";") > 0 Then
  MsgBox "Путь к базе данных не должен содержать символ «;»:" & vbCrLf & fileName, vbExclamation, TITLE
Else
  password = InputBox("Пароль базы данных" & vbCrLf & fileName & vbCrLf & "(оставьте пустым, если пароля нет):", TITLE)
  If Not IsEmpty(password) Then Compare
End If
