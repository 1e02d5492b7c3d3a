' Перенос данных из другой базы данных по выбранному сценарию переноса таблиц
Option Explicit

Const TITLE = "Перенос данных"

Dim fileName, password, done

fileName = DoFileDialog(True, "mdb", "", "Базы данных (*.mdb)|*.mdb|Все файлы (*.*)|*.*||")
If IsEmpty(fileName) Then
  ' Файл не выбран: переносить нечего.
ElseIf LCase(fileName) = LCase(GetDatabaseFileName()) Then
  MsgBox "Выбрана открытая база данных. Выберите базу, из которой переносятся данные.", vbExclamation, TITLE
ElseIf InStr(fileName, ";") > 0 Then
  MsgBox "Путь к базе данных не должен содержать символ «;»:" & vbCrLf & fileName, vbExclamation, TITLE
Else
  password = InputBox("Пароль базы данных" & vbCrLf & fileName & vbCrLf & "(оставьте пустым, если пароля нет):", TITLE)
  If Not IsEmpty(password) Then
    If MsgBox("Данные этой базы будут заменены данными базы" & vbCrLf & fileName & vbCrLf & vbCrLf & _
              "Перед переносом сделайте резервную копию. Продолжить?", _
              vbYesNo + vbQuestion + vbDefaultButton2, TITLE) = vbYes Then
      ShowProgressDlg
      SetProgress "Перенос таблиц из базы " & fileName & "...", 10
      On Error Resume Next
      done = TransportTables(";DATABASE=" & fileName & ";PWD=" & password)
      If Err.Number <> 0 Then
        HideProgressDlg
        MsgBox "Перенос не выполнен: " & Err.Description, vbExclamation, TITLE
      Else
        SetProgress "Перенос завершён.", 100
        HideProgressDlg
        If done Then MsgBox "Перенос данных завершён.", vbInformation, TITLE
      End If
      On Error GoTo 0
    End If
  End If
End If
