' Проверка продаж: строки продаж удалённых карточек обслуживания и карточки прошедших дней без строк
Option Explicit

Const TITLE = "Проверка продаж"
' Строки старой формы обслуживания клиента не имеют карточки: они не нумеруются (LineNumber = 0) и всегда несут тип учёта.
' Строки новой карточки, которую составляют на каком-либо рабочем месте (её запись в Locks), и строки карточек в архиве тоже не ошибка.
Const ORPHAN_LINES = "FROM Sales WHERE NOT EXISTS (SELECT * FROM SalesMaster WHERE SalesMaster.ID = Sales.Number) AND Sales.LineNumber > 0 AND Sales.CalculationType Is Null AND NOT EXISTS (SELECT * FROM Locks WHERE LockObject = 'new reserv ' & Sales.Number) AND NOT EXISTS (SELECT * FROM ArcSalesMaster WHERE ArcSalesMaster.ID = Sales.Number)"
' Карточка без строк - это запись на будущее; карточка прошедшего дня без строк не проведена и не удалена.
Const EMPTY_CARDS = "FROM SalesMaster WHERE [Time] < Date() AND NOT EXISTS (SELECT * FROM Sales WHERE Sales.Number = SalesMaster.ID)"

Dim lineCount, cardCount, report

' Число строк запроса "SELECT Count(*) " & fromPart; 0, если прочитать его не удалось.
Function CountOf(fromPart)
  Dim n
  n = SelectIntoString("SELECT Count(*) " & fromPart)
  If n = "" Then n = 0
  CountOf = CLng(n)
End Function

lineCount = 0
cardCount = 0
If SelectExists("SELECT * " & ORPHAN_LINES) Then lineCount = CountOf(ORPHAN_LINES)
If SelectExists("SELECT * " & EMPTY_CARDS) Then cardCount = CountOf(EMPTY_CARDS)

If lineCount = 0 And cardCount = 0 Then
  MsgBox "Ошибок не найдено: у каждой строки продаж есть карточка обслуживания, у каждой карточки прошедших дней есть строки.", _
         vbInformation, TITLE
Else
  report = ""
  If lineCount > 0 Then
    report = report & "Строк продаж без карточки обслуживания: " & lineCount & _
             " (карточки № " & SelectIntoString("SELECT Min(Number) " & ORPHAN_LINES) & _
             " и другие удалены)." & vbCrLf
  End If
  If cardCount > 0 Then
    report = report & "Карточек обслуживания прошедших дней без строк: " & cardCount & " (первая — № " & _
             SelectIntoString("SELECT Min(ID) " & EMPTY_CARDS) & "); откройте их в журнале обслуживания." & vbCrLf
  End If
  If lineCount > 0 Then
    If MsgBox(report & vbCrLf & "Удалить строки продаж без карточки?", _
              vbYesNo + vbQuestion + vbDefaultButton2, TITLE) = vbYes Then
      If ExecuteActionQuery("DELETE * " & ORPHAN_LINES) Then
        MsgBox "Удалено строк продаж: " & lineCount & ".", vbInformation, TITLE
      End If
    End If
  Else
    MsgBox report, vbExclamation, TITLE
  End If
End If
