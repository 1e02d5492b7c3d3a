#pragma once
// Where barcodes come from. A USB or serial barcode scanner presents itself as a serial line
// (/dev/ttyACM0, /dev/ttyUSB0) on which each code arrives as text ended by CR or LF; the source
// reads it on a thread of its own and hands every code to its sink on the user interface thread.
// A fake source stands in for the device in tests.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/string.h>

namespace devices {

class ScannerSource
{
public:
    // Called on the user interface thread with each code read.
    using CodeSink = std::function<void(const wxString& code)>;

    virtual ~ScannerSource() = default;

    // Starts delivering codes to the sink; false with the reason when the device cannot be used.
    virtual bool Open(CodeSink sink, wxString& error) = 0;
    // Stops delivering; codes read but not yet delivered are dropped.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// Cuts the bytes of a serial line into codes: each ends at CR or LF (CR LF gives one code, an
// empty line none); bytes after the last end wait for the next call. A code is read as UTF-8, or
// byte for byte when it is not UTF-8; blanks around it are dropped.
class ScanLineSplitter
{
public:
    std::vector<wxString> Feed(const char* data, size_t size);

private:
    std::string m_pending;
};

// The speeds a serial scanner may be set to; the first is the usual one.
const std::vector<int>& ScannerBaudRates();

// The serial lines of this machine that a scanner may be: the stable names under
// /dev/serial/by-id first, then /dev/ttyACM* and /dev/ttyUSB*.
std::vector<wxString> ListSerialDevices();

class SerialScannerSource : public ScannerSource
{
public:
    // Runs a call on the user interface thread (wxTheApp->CallAfter by default; a test runs the
    // calls on its own thread).
    using Poster = std::function<void(std::function<void()>)>;

    SerialScannerSource(const wxString& device, int baudRate, Poster poster = {});
    ~SerialScannerSource() override;

    // A device that is not a terminal (a pipe) is read as it is; a terminal is set to raw input at
    // the speed.
    bool Open(CodeSink sink, wxString& error) override;
    void Close() override;
    bool IsOpen() const override { return m_fd >= 0; }

private:
    void Read(std::shared_ptr<CodeSink> sink);

    wxString m_device;
    int m_baudRate;
    Poster m_poster;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_reader;
    // The sink the reader's posted calls reach while the source is open; Close lets go of it, so a
    // call posted before is dropped.
    std::shared_ptr<CodeSink> m_sink;
};

// A source for tests: Scan delivers a code at once (the test runs on the user interface thread);
// a source told to fail refuses Open with its reason.
class FakeScannerSource : public ScannerSource
{
public:
    explicit FakeScannerSource(const wxString& openFailure = wxString()) : m_openFailure(openFailure) {}

    bool Open(CodeSink sink, wxString& error) override;
    void Close() override;
    bool IsOpen() const override { return static_cast<bool>(m_sink); }

    // False when the source is not open.
    bool Scan(const wxString& code);
    int GetOpenCount() const { return m_openCount; }

private:
    wxString m_openFailure;
    CodeSink m_sink;
    int m_openCount = 0;
};

} // namespace devices
