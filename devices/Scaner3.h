#pragma once
// The barcode scanner as the application holds it (one, by value). When "%use_scaner%" is "True"
// the start-up connects it to the main window: a scanner source (the serial line chosen in the
// scanner's settings, kept in the workstation's profile) delivers codes, and each code read is
// sent to the main window as the scanner event, which the active view and its document hear
// first and the main frame last; the main frame arms the scanner again. A code read before the
// scanner is armed again waits for that.

#include <deque>
#include <functional>
#include <memory>

#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/devices/ScannerSource.h"

// The profile section and keys of the scanner's settings.
inline constexpr const char* kScannerProfileSection = "Scanner";

struct ScannerSettingsValues
{
    wxString device;
    int baudRate = 9600;
};
ScannerSettingsValues ReadScannerSettings();
void WriteScannerSettings(const ScannerSettingsValues& values);

class CScaner3
{
public:
    using SourceFactory = std::function<std::unique_ptr<devices::ScannerSource>(const ScannerSettingsValues&)>;
    // Makes the sources from now on (a test's fake); an empty factory brings back the serial line.
    static void SetSourceFactory(SourceFactory factory);

    CScaner3();
    ~CScaner3();
    CScaner3(const CScaner3&) = delete;
    CScaner3& operator=(const CScaner3&) = delete;

    // Nothing unless "%use_scaner%" is "True" in any case. A source that cannot be opened is said
    // once ("Ошибка подключения сканера штрихкодов") and the program goes on without the scanner.
    // With no device chosen yet the scanner is connected without reading, so that its settings
    // can name one.
    void Connect(wxWindow* parent);
    bool IsConnected() const { return m_connected; }

    // Connected: the settings dialog; a device chosen there is opened at once.
    void ShowSettings();
    // The text last read; empty while not connected.
    wxString GetScannedCode() const;
    // Connected: ready for the next code (one that waited is sent now).
    void ReArm();
    bool IsArmed() const { return m_armed; }

    // The source delivered a code: it becomes the scanned code and goes to the main window.
    void OnCodeRead(const wxString& code);

    // The source in use (tests reach the fake through it); null when none.
    devices::ScannerSource* GetSource() const { return m_source.get(); }

private:
    bool OpenSource(const ScannerSettingsValues& settings, wxString& error);
    void Send(const wxString& code);

    bool m_connected = false;
    bool m_armed = true;
    wxString m_code;
    std::deque<wxString> m_waiting;
    wxWeakRef<wxWindow> m_target;
    std::unique_ptr<devices::ScannerSource> m_source;
};
