#include "app/ErrorDlgContent.h"

#include "app/ErrorReport.h"
#include "app/MessageText.h"
#include "platform/ui/Profile.h"
#include "platform/ui/StringTable.h"

namespace {

enum : unsigned
{
    kErrorCodeTitle = 34463,
    kDescriptionTitle = 34464,
    kAdditionalTitle = 34465,
    kSystemInfoTitle = 34466,
    kSummaryTitle = 34490,
};

const char* const kDefaultSupportAddress = "support@tarnel-software.example";

wxString Hint()
{
    return wxString::FromUTF8(
        "\n\nЕсли это собщение появляется регулярно, пожалуйста, скопируйте информацию с закладки "
        "\"Сводка\" в электронное письмо и отправьте разработчикам для скорейшего устранения этой "
        "ошибки. \nИли нажмите кнопку \"Отправить отчёт по e-mail\". Укажите также, при каких "
        "обстоятельствах возникает ошибка.");
}

// Lines end with CR LF; line feeds already preceded by a carriage return stay as they are.
wxString WithCrLf(const wxString& text)
{
    wxString result;
    result.reserve(text.length() + 16);
    wxUniChar previous = 0;
    for (wxUniChar c : text)
    {
        if (c == '\n' && previous != '\r')
            result += '\r';
        result += c;
        previous = c;
    }
    return result;
}

} // namespace

ErrorDlgContent ComposeErrorDlgContent(const wxString& description, const wxString& errorCode,
                                       const wxString& additional, const wxString& systemInfo)
{
    ErrorDlgContent content;
    auto add = [&content](unsigned titleId, const wxString& text, const wxString& tabText) {
        if (text.empty())
            return;
        content.tabs.push_back({ui::LoadString(titleId), tabText});
        content.summary += text + "\n";
    };
    add(kDescriptionTitle, description, description + Hint());
    add(kErrorCodeTitle, errorCode, description.empty() ? errorCode + Hint() : errorCode);
    add(kSystemInfoTitle, systemInfo, systemInfo);
    add(kAdditionalTitle, additional, additional);
    content.tabs.push_back({ui::LoadString(kSummaryTitle), content.summary});
    return content;
}

ErrorDlgContent ComposeErrorDlgContent(const ErrorReportInfo& report)
{
    return ComposeErrorDlgContent(report.description, report.errorCode, report.additional,
                                  report.systemInfo);
}

wxString ComposeErrorMailAddress(const wxString& summary, const wxString& supportAddress)
{
    wxString body = GetMessageText("exception/mail-message") + summary + "\r\n" +
                    wxString('-', 66) +
                    wxString::FromUTF8("\r\nМы будем признательны Вам, если Вы укажите контактные данные.") +
                    wxString::FromUTF8("\r\nСпасибо за сотрудничество.");
    body.Replace("&", "<AMP>");
    return "mailto:" + supportAddress + wxString::FromUTF8("?subject=Сообщение об ошибке.&body=") +
           WithCrLf(body);
}

wxString GetSupportMailAddress()
{
    return ui::GetProfile().GetString("Settings", "SupportMail", kDefaultSupportAddress);
}
