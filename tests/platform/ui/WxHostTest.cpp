// The wx side of the layer on a real display (Xvfb): the progress and wait windows appear and go
// without blocking, message boxes have the old buttons, and modal runs are answered by the responder.
#include "platform/ui/DatePicker.h"
#include "platform/ui/KeyQueue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageDialog.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/Progress.h"
#include "platform/ui/TestResponder.h"
#include "platform/ui/WxHost.h"
#include "platform/ui/Xrc.h"
#include "tests/support/WxTestApp.h"
#include "tests/support/TempFolder.h"

#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/calctrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/dialog.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <dlfcn.h>

using namespace ui;

namespace {

const auto* const g_app = testsupport::AddWxTestApp("ui_wx_test");

class WxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WxTestApp::Ready()) << "needs a display: run under xvfb-run";
        m_frame = testsupport::MainTestFrame();
    }

    // Lets the deletions that wx postpones happen.
    static void Settle()
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }

    wxFrame* m_frame = nullptr;
};

TEST_F(WxTest, ProgressWindowAppearsAndGoes)
{
    WxPlatform platform;
    WxHost& host = platform.GetHost();

    BeginProgress(wxString::FromUTF8("Удаление временных файлов"), 100);
    wxWeakRef<wxDialog> window = host.GetProgressWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetParent(), m_frame);
    ASSERT_TRUE(host.GetProgressGauge());
    EXPECT_EQ(host.GetProgressGauge()->GetRange(), 100);

    SetProgress(99);
    EXPECT_EQ(host.GetProgressGauge()->GetValue(), 99);
    SetProgress(250);
    EXPECT_EQ(host.GetProgressGauge()->GetValue(), 100);
    SetProgressCaption(wxString::FromUTF8("Подождите, операция выполняется..."));
    EXPECT_EQ(window->GetTitle(), wxString::FromUTF8("Подождите, операция выполняется..."));
    SetProgressText("step 2");
    bool textShown = false;
    for (wxWindow* child : window->GetChildren())
        textShown |= child->IsKindOf(wxCLASSINFO(wxStaticText)) && child->GetLabel() == "step 2";
    EXPECT_TRUE(textShown);

    BeginProgress("again");  // no nesting: the same window stays
    EXPECT_EQ(host.GetProgressWindow(), window.get());

    EndProgress();
    EXPECT_FALSE(IsProgressShown());
    Settle();
    EXPECT_FALSE(window) << "the progress window is still alive";
    EXPECT_EQ(wxWindow::FindWindowByName("velmora-progress"), nullptr);
}

TEST_F(WxTest, ProgressInTheStatusBar)
{
    WxPlatform platform;
    WxHost& host = platform.GetHost();

    BeginProgress(wxString::FromUTF8("Загрузка"), 100, ProgressPlace::StatusBar);
    EXPECT_EQ(host.GetProgressWindow(), nullptr);
    wxWeakRef<wxGauge> gauge = host.GetProgressGauge();
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->GetParent(), m_frame->GetStatusBar());
    EXPECT_EQ(gauge->GetPosition().x, 150);
    EXPECT_EQ(gauge->GetSize().x, 150);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), wxString::FromUTF8("Загрузка"));

    SetProgressText("step");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "step");
    EXPECT_EQ(gauge->GetPosition().x, 150);
    // A text longer than the place left of the bar is not hidden under it.
    const wxString longText = wxString::FromUTF8("Резервное копирование базы данных...");
    SetProgressText(longText);
    EXPECT_GT(gauge->GetPosition().x, m_frame->GetStatusBar()->GetTextExtent(longText).x);
    SetProgressCaption("ignored");  // no window to name
    SetProgress(42);
    EXPECT_EQ(gauge->GetValue(), 42);

    EndProgress();
    Settle();
    EXPECT_FALSE(gauge);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), wxString()) << "the work's text stays after it";
}

TEST_F(WxTest, WaitWindowAppearsOnceAndGoes)
{
    WxPlatform platform;
    WxHost& host = platform.GetHost();

    HideWait();
    ShowWait(wxString::FromUTF8("Выполняется длительная операция..."),
             wxString::FromUTF8("Подождите, операция выполняется..."));
    wxWeakRef<wxDialog> window = host.GetWaitWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), wxString::FromUTF8("Подождите, операция выполняется..."));
    ShowWait("second");
    EXPECT_EQ(host.GetWaitWindow(), window.get());

    HideWait();
    Settle();
    EXPECT_FALSE(window);
    EXPECT_FALSE(IsWaitShown());
}

TEST_F(WxTest, EscapePressedMeanwhileIsReportedOnce)
{
    WxPlatform platform;
    PollEscape();  // an earlier press does not count
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = 'A';
    m_frame->ProcessWindowEvent(other);
    EXPECT_FALSE(PollEscape());
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    m_frame->ProcessWindowEvent(escape);
    EXPECT_TRUE(PollEscape());
    EXPECT_FALSE(PollEscape());

    // Esc in a modal dialog answers that dialog: the work asked nothing.
    wxDialog dialog(m_frame, wxID_ANY, "modal");
    auto* edit = new wxTextCtrl(&dialog, wxID_ANY);
    dialog.CallAfter([&dialog, edit] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(edit);
        edit->ProcessWindowEvent(key);
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_FALSE(PollEscape());
}

// Key presses as the display delivers them, put into GDK's queue the way they wait there while
// work runs and only painting is let through.
class QueuedKeys
{
public:
    QueuedKeys()
    {
        Find(m_new, "gdk_event_new");
        Find(m_free, "gdk_event_free");
        Find(m_display, "gdk_display_get_default");
        Find(m_put, "gdk_display_put_event");
        Find(m_get, "gdk_display_get_event");
        Find(m_keyval, "gdk_event_get_keyval");
    }

    void Press(unsigned keyval)
    {
        // The first fields of GdkEventKey (GDK 3): type, window, send_event, time, state, keyval.
        struct KeyStart
        {
            int type;
            void* window;
            signed char sendEvent;
            unsigned time;
            unsigned state;
            unsigned keyval;
        };
        void* event = m_new(kKeyPress);
        static_cast<KeyStart*>(event)->keyval = keyval;
        unsigned read = 0;
        ASSERT_TRUE(m_keyval(event, &read) && read == keyval) << "GdkEventKey laid out otherwise";
        m_put(m_display(), event);
        m_free(event);
    }

    // The key values of the key presses left in the queue, which is emptied.
    std::vector<unsigned> Drain()
    {
        std::vector<unsigned> left;
        while (void* event = m_get(m_display()))
        {
            unsigned keyval = 0;
            if (m_keyval(event, &keyval))
                left.push_back(keyval);
            m_free(event);
        }
        return left;
    }

private:
    static constexpr int kKeyPress = 8;
    template <typename Function>
    static void Find(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
        ASSERT_NE(function, nullptr) << name;
    }

    void* (*m_new)(int) = nullptr;
    void (*m_free)(void*) = nullptr;
    void* (*m_display)() = nullptr;
    void (*m_put)(void*, const void*) = nullptr;
    void* (*m_get)(void*) = nullptr;
    int (*m_keyval)(const void*, unsigned*) = nullptr;
};

TEST_F(WxTest, AnEscapeTappedWhileWorkRanIsFoundInTheQueueAndTakenOutOfIt)
{
    WxPlatform platform;
    QueuedKeys keys;
    keys.Drain();
    keys.Press('a');
    EXPECT_FALSE(TakeQueuedEscape());
    keys.Press(0xff1b);
    keys.Press('b');
    EXPECT_TRUE(TakeQueuedEscape());
    // The Esc asked the work to stop and reaches no window afterwards; the other keys wait in order.
    EXPECT_EQ(keys.Drain(), (std::vector<unsigned>{'a', 'b'}));

    // The work's own poll finds it, though the key was long up when it looked.
    keys.Press(0xff1b);
    EXPECT_TRUE(PollEscape());
    EXPECT_FALSE(PollEscape());
    keys.Drain();
}

TEST_F(WxTest, ALookFromInsideAStatementTakesAQueuedEscapeAndLetsNoWindowIn)
{
    WxPlatform platform;
    QueuedKeys keys;
    keys.Drain();
    keys.Press('a');
    keys.Press(0xff1b);
    EXPECT_TRUE(PeekEscape());
    EXPECT_EQ(keys.Drain(), std::vector<unsigned>{'a'});
    EXPECT_FALSE(PeekEscape());

    // Under a modal dialog opened after the work began the Esc is the dialog's: it stays where it
    // waits. Work that began under the dialog (a script run from a console) takes it.
    wxDialog dialog(m_frame, wxID_ANY, "modal");
    bool found = true;
    bool foundByWorkOfTheDialog = false;
    std::vector<unsigned> left;
    dialog.CallAfter([&] {
        keys.Press(0xff1b);
        found = PeekEscape();
        left = keys.Drain();
        keys.Press(0xff1b);
        foundByWorkOfTheDialog = PeekEscape(CountModalDialogs());
        keys.Drain();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_FALSE(found);
    EXPECT_EQ(left, std::vector<unsigned>{0xff1b});
    EXPECT_TRUE(foundByWorkOfTheDialog);
}

TEST_F(WxTest, MessageDialogHasTheOldButtons)
{
    struct Case
    {
        long style;
        std::vector<int> windowIds;
        int defaultId;
        int escapeId;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, {wxID_OK}, wxID_OK, wxID_OK},
        {MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, {wxID_YES, wxID_NO}, wxID_NO, wxID_NO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {wxID_YES, wxID_NO, wxID_CANCEL}, wxID_CANCEL, wxID_CANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONSTOP, {wxID_ABORT, wxID_RETRY, wxID_IGNORE}, wxID_ABORT, wxID_NONE},
        {MB_RETRYCANCEL | MB_ICONQUESTION, {wxID_RETRY, wxID_CANCEL}, wxID_RETRY, wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        MessageDialog dialog(m_frame, "text", "caption", c.style);
        std::vector<int> ids;
        for (wxWindow* child : dialog.GetChildren())
            if (child->IsKindOf(wxCLASSINFO(wxButton)))
                ids.push_back(child->GetId());
        EXPECT_EQ(ids, c.windowIds) << c.style;
        auto* defaultButton = dialog.GetDefaultItem();
        ASSERT_NE(defaultButton, nullptr) << c.style;
        EXPECT_EQ(defaultButton->GetId(), c.defaultId) << c.style;
        EXPECT_EQ(dialog.GetEscapeId(), c.escapeId) << c.style;
    }
    MessageDialog untitled(m_frame, "Tom & Jerry", "", MB_OK);
    EXPECT_EQ(untitled.GetTitle(), wxString::FromUTF8("Велмора"));
    bool ampersandShown = false;
    for (wxWindow* child : untitled.GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            ampersandShown |= label->GetLabelText() == "Tom & Jerry";
    EXPECT_TRUE(ampersandShown);
}

TEST_F(WxTest, MessageBoxRunsAndGivesTheOldId)
{
    WxPlatform platform;
    wxTheApp->CallAfter([] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-message-box"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetTitle(), wxString::FromUTF8("Вопрос"));
        PressButton(*box, wxID_NO);
    });
    EXPECT_EQ(MessageBox(wxString::FromUTF8("Продолжить работу?"), wxString::FromUTF8("Вопрос"),
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
              IDNO);
}

// A box asked while a modal dialog is up belongs to that dialog (the latest of two), so that it
// cannot open behind it; without one it belongs to the main window.
TEST_F(WxTest, AMessageBoxBelongsToTheModalDialogOfTheMoment)
{
    WxPlatform platform;
    wxWindow* parent = nullptr;
    wxDialog* inner = nullptr;
    wxDialog outer(m_frame, wxID_ANY, "outer");
    outer.CallAfter([&] {
        inner = new wxDialog(&outer, wxID_ANY, "inner");
        inner->CallAfter([&] {
            wxTheApp->CallAfter([&] {
                auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-message-box"));
                ASSERT_NE(box, nullptr);
                parent = box->GetParent();
                PressButton(*box, wxID_OK);
            });
            MessageBox(wxString::FromUTF8("Укажите клиента."), wxString(), MB_OK | MB_ICONEXCLAMATION);
            inner->EndModal(wxID_OK);
        });
        inner->ShowModal();
        inner->Destroy();
        outer.EndModal(wxID_OK);
    });
    outer.ShowModal();
    EXPECT_EQ(parent, inner);

    wxTheApp->CallAfter([&] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-message-box"));
        ASSERT_NE(box, nullptr);
        parent = box->GetParent();
        PressButton(*box, wxID_OK);
    });
    MessageBox("?", wxString(), MB_OK);
    EXPECT_EQ(parent, m_frame);
}

TEST_F(WxTest, InputBoxAsksModallyOverTheMainWindow)
{
    WxPlatform platform;
    bool modal = false;
    wxWindow* parent = nullptr;
    wxTheApp->CallAfter([&] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-inputbox"));
        ASSERT_NE(box, nullptr);
        parent = box->GetParent();
        modal = box->IsModal();
        EXPECT_EQ(box->GetTitle(), wxString::FromUTF8("Ввод"));
        wxTextCtrl* edit = nullptr;
        for (wxWindow* child : box->GetChildren())
            if (!edit)
                edit = dynamic_cast<wxTextCtrl*>(child);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), "1");
        edit->SetValue(wxString::FromUTF8("двадцать"));
        PressButton(*box, wxID_OK);
    });
    EXPECT_EQ(InputBox(wxString::FromUTF8("Сколько?"), wxString::FromUTF8("Ввод"), "1"),
              std::optional<wxString>(wxString::FromUTF8("двадцать")));
    EXPECT_TRUE(modal);
    EXPECT_EQ(parent, m_frame);

    wxTheApp->CallAfter([] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-inputbox"));
        ASSERT_NE(box, nullptr);
        PressButton(*box, wxID_CANCEL);
    });
    EXPECT_EQ(InputBox("?"), std::nullopt);

    // A masked box keeps what is typed out of sight.
    bool hidden = false;
    wxTheApp->CallAfter([&] {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("velmora-inputbox"));
        ASSERT_NE(box, nullptr);
        for (wxWindow* child : box->GetChildren())
            if (auto* edit = dynamic_cast<wxTextCtrl*>(child))
            {
                hidden = edit->HasFlag(wxTE_PASSWORD);
                edit->SetValue("secret");
            }
        PressButton(*box, wxID_OK);
    });
    EXPECT_EQ(InputBox(wxString::FromUTF8("Пароль"), wxString(), wxString(), true), std::optional<wxString>("secret"));
    EXPECT_TRUE(hidden);
}

// A small dialog in the way the program's dialogs are made: its OK refuses an empty name and says
// so through the layer's message box.
class NameDialog : public wxDialog
{
public:
    NameDialog() : wxDialog(wxTheApp->GetTopWindow(), wxID_ANY, "name", wxDefaultPosition,
                            wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "IDD_NAME")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_edit = new wxTextCtrl(this, 1000, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NONE, &m_name));
        sizer->Add(m_edit);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL));
        SetSizerAndFit(sizer);
        Bind(wxEVT_BUTTON, &NameDialog::OnOk, this, wxID_OK);
    }

    wxString m_name;

private:
    void OnOk(wxCommandEvent&)
    {
        if (m_edit->GetValue().empty())
        {
            ui::MessageBox(wxString::FromUTF8("Выберите пользователя"), "", MB_ICONEXCLAMATION);
            return;
        }
        if (TransferDataFromWindow())
            EndModal(wxID_OK);
    }

    wxTextCtrl* m_edit;
};

TEST_F(WxTest, ModalRunIsAnsweredInsideTheRealDialog)
{
    TestResponder responder;
    ScopedHost scope(responder);
    responder.AnswerDialog("IDD_NAME", wxID_OK)  // refused: the name is empty
        .AnswerDialog("IDD_NAME", wxID_OK, [](wxDialog& dialog) {
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1000))->SetValue(wxString::FromUTF8("Анна"));
        });

    NameDialog dialog;
    EXPECT_EQ(RunModal(dialog), wxID_OK);
    EXPECT_EQ(dialog.m_name, wxString::FromUTF8("Анна"));  // the dialog's own transfer ran
    ASSERT_EQ(responder.GetQuestions().size(), 1u);
    EXPECT_EQ(responder.GetQuestions()[0].text, wxString::FromUTF8("Выберите пользователя"));
    EXPECT_EQ(responder.GetDialogRuns().size(), 2u);
    EXPECT_EQ(responder.CountUnusedAnswers(), 0);
}

TEST_F(WxTest, UnansweredDialogIsCancelledAndAStubbornOneStillEnds)
{
    TestResponder responder;
    ScopedHost scope(responder);
    {
        NameDialog dialog;
        EXPECT_EQ(RunModal(dialog), wxID_CANCEL);
    }
    {
        // OK with an empty name is refused every time: the run still returns, as cancelled.
        responder.SetDefaultDialogAnswer(wxID_OK);
        NameDialog dialog;
        EXPECT_EQ(RunModal(dialog), wxID_CANCEL);
        EXPECT_TRUE(dialog.m_name.empty());
        EXPECT_GE(responder.GetQuestions().size(), 2u);
    }
}

TEST_F(WxTest, StartProgramPassesArgumentsAsTheyStand)
{
    const testsupport::TempFolder temp("velmora-launch");
    const wxString& folder = temp.GetPath();
    const wxString out = folder + "/out.txt";
    const wxString tricky = "a b;$(touch " + folder + "/injected) 'q' \"r\"";

    WxLauncher launcher;
    ASSERT_TRUE(launcher.StartProgram(
        {"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh", tricky, out}));
    for (int i = 0; i < 1000 && !wxFileExists(out); ++i)
    {
        wxMilliSleep(10);
        wxTheApp->ProcessPendingEvents();
    }
    wxString written;
    ASSERT_TRUE(wxFFile(out).ReadAll(&written));
    EXPECT_EQ(written, tricky);
    EXPECT_FALSE(wxFileExists(folder + "/injected"));

    EXPECT_FALSE(launcher.StartProgram({}));
    EXPECT_FALSE(launcher.StartProgram({"velmora-no-such-program"}));
    EXPECT_FALSE(launcher.StartProgram({folder + "/missing"}));
}

TEST_F(WxTest, XrcResourcesLoadFromAFolder)
{
    const testsupport::TempFolder temp("velmora-xrc");
    const wxString& folder = temp.GetPath();
    wxFFile(folder + "/test.xrc", "w").Write(wxString::FromUTF8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
        "  <object class=\"wxDialog\" name=\"IDD_XRC_TEST\"><title>Тест</title>\n"
        "    <object class=\"wxBoxSizer\"><object class=\"sizeritem\">\n"
        "      <object class=\"wxButton\" name=\"wxID_OK\"><label>OK</label></object>\n"
        "    </object><object class=\"sizeritem\">\n"
        "      <object class=\"DatePicker\" name=\"IDC_DATE\"><style>wxDP_DROPDOWN|wxDP_SHOWCENTURY</style></object>\n"
        "    </object></object>\n"
        "  </object>\n"
        "</resource>\n"));
    EXPECT_FALSE(LoadXrcResources(folder + "/missing"));
    ASSERT_TRUE(LoadXrcResources(folder));
    wxDialog dialog;
    ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&dialog, m_frame, "IDD_XRC_TEST"));
    EXPECT_EQ(dialog.GetName(), "IDD_XRC_TEST");
    EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Тест"));
    ASSERT_NE(XRCCTRL(dialog, "IDC_DATE", DatePicker), nullptr);
    wxXmlResource::Get()->Unload(folder + "/test.xrc");
}

TEST(PickerDates, AreReadAndWrittenAsDayMonthYear)
{
    EXPECT_EQ(FormatPickerDate(wxDateTime(17, wxDateTime::Dec, 2026)), "17.12.2026");
    EXPECT_EQ(FormatPickerDate(wxDateTime(5, wxDateTime::Jan, 2027)), "05.01.2027");
    EXPECT_EQ(FormatPickerDate(wxDefaultDateTime), "");
    const struct
    {
        const char* text;
        bool reads;
        int day, month, year;
    } cases[] = {
        {"17.12.2026", true, 17, 12, 2026}, {" 5.1.2027 ", true, 5, 1, 2027}, {"5.1.27", true, 5, 1, 2027},
        {"29.02.2024", true, 29, 2, 2024},  {"29.02.2026", false},             {"31.04.2026", false},
        {"12/17/2026", false},              {"17.13.2026", false},             {"0.1.2026", false},
        {"17.12", false},                   {"a.b.c", false},                  {"+1.1.2026", false},
        {"1.1.202", false},                 {"", false},
    };
    for (const auto& c : cases)
    {
        wxDateTime date;
        ASSERT_EQ(ParsePickerDate(c.text, date), c.reads) << c.text;
        if (c.reads)
        {
            EXPECT_EQ(date, wxDateTime(c.day, static_cast<wxDateTime::Month>(c.month - 1), c.year)) << c.text;
        }
    }
}

TEST(PickerDates, HaveALongFormThatReadsBack)
{
    EXPECT_EQ(FormatLongPickerDate(wxDateTime(17, wxDateTime::Dec, 2026)), wxString::FromUTF8("17 декабря 2026 г."));
    EXPECT_EQ(FormatLongPickerDate(wxDateTime(5, wxDateTime::May, 2027)), wxString::FromUTF8("5 мая 2027 г."));
    EXPECT_EQ(FormatLongPickerDate(wxDefaultDateTime), "");
    const struct
    {
        const char* text;
        bool reads;
        int day, month, year;
    } cases[] = {
        {"17 декабря 2026 г.", true, 17, 12, 2026}, {" 1 Января 2027 ", true, 1, 1, 2027},
        {"29 февраля 2024 г", true, 29, 2, 2024},   {"29 февраля 2026 г.", false},
        {"17 декабрь 2026", false},                 {"17 декабря 26", false},
        {"декабря 2026 г.", false},                 {"17 декабря 2026 года", false},
    };
    for (const auto& c : cases)
    {
        wxDateTime date;
        ASSERT_EQ(ParsePickerDate(wxString::FromUTF8(c.text), date), c.reads) << c.text;
        if (c.reads)
        {
            EXPECT_EQ(date, wxDateTime(c.day, static_cast<wxDateTime::Month>(c.month - 1), c.year)) << c.text;
        }
    }
}

// Whatever the locale (the tests run under C, where the toolkit's picker shows 12/17/2026).
TEST_F(WxTest, TheDatePickerShowsAndReadsTheProgramsDates)
{
    auto* picker = new DatePicker(m_frame, wxID_ANY, wxDateTime(17, wxDateTime::Dec, 2026));
    std::vector<wxDateTime> changes;
    picker->Bind(wxEVT_DATE_CHANGED, [&changes](wxDateEvent& event) { changes.push_back(event.GetDate()); });
    EXPECT_EQ(picker->GetValue(), "17.12.2026");
    EXPECT_EQ(picker->GetDate(), wxDateTime(17, wxDateTime::Dec, 2026));
    // A date typed in is a change, as the toolkit's picker says; one set by the program is not.
    picker->SetValue("5.1.27");
    EXPECT_EQ(picker->GetDate(), wxDateTime(5, wxDateTime::Jan, 2027));
    picker->SetValue("5.1.");
    EXPECT_EQ(changes, std::vector<wxDateTime>{wxDateTime(5, wxDateTime::Jan, 2027)});
    // What does not read as a date gives the last good one back.
    picker->SetDate(wxDateTime(1, wxDateTime::Mar, 2026));
    picker->SetValue("31.02.2026");
    EXPECT_EQ(picker->GetDate(), wxDateTime(1, wxDateTime::Mar, 2026));
    picker->SetDate(wxDefaultDateTime);
    EXPECT_EQ(picker->GetValue(), "01.03.2026");
    EXPECT_EQ(changes.size(), 1u);

    // The calendar names the months in Russian; Escape closes it and keeps the date shown.
    picker->Popup();
    Settle();
    auto* calendar = dynamic_cast<wxGenericCalendarCtrl*>(picker->GetPopupControl()->GetControl());
    ASSERT_NE(calendar, nullptr);
    wxChoice* months = nullptr;
    for (wxWindow* child : calendar->GetParent()->GetChildren())
        if (auto* choice = dynamic_cast<wxChoice*>(child); choice && choice->GetCount() == 12)
            months = choice;
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->GetString(11), wxString::FromUTF8("Декабрь"));
    EXPECT_EQ(months->GetStringSelection(), wxString::FromUTF8("Март"));
    calendar->SetDate(wxDateTime(9, wxDateTime::Mar, 2026));
    wxKeyEvent escape(wxEVT_KEY_DOWN);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(calendar);
    calendar->GetEventHandler()->ProcessEvent(escape);
    Settle();
    EXPECT_FALSE(picker->IsPopupShown());
    EXPECT_EQ(picker->GetValue(), "01.03.2026");
    EXPECT_EQ(changes.size(), 1u);
    picker->Destroy();
    Settle();
}

} // namespace
