#include "platform/devices/ScannerSource.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>

namespace devices {

namespace {

wxString CodeText(const std::string& bytes)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.data(), bytes.size());
    return text.Trim(true).Trim(false);
}

speed_t SpeedOf(int baudRate)
{
    switch (baudRate)
    {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B9600;
    }
}

wxString SystemError(const wxString& device)
{
    return device + ": " + wxString::FromUTF8(std::strerror(errno));
}

void ListFolder(const wxString& folder, const wxString& pattern, std::vector<wxString>& out)
{
    if (!wxDir::Exists(folder))
        return;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return;
    std::vector<wxString> found;
    wxString name;
    for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        found.push_back(folder + "/" + name);
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace

std::vector<wxString> ScanLineSplitter::Feed(const char* data, size_t size)
{
    std::vector<wxString> codes;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        if (c != '\r' && c != '\n')
        {
            m_pending.push_back(c);
            continue;
        }
        const wxString code = CodeText(m_pending);
        m_pending.clear();
        if (!code.empty())
            codes.push_back(code);
    }
    return codes;
}

const std::vector<int>& ScannerBaudRates()
{
    static const std::vector<int> rates = {9600, 19200, 38400, 57600, 115200, 4800, 2400, 1200};
    return rates;
}

std::vector<wxString> ListSerialDevices()
{
    std::vector<wxString> devices;
    ListFolder("/dev/serial/by-id", "*", devices);
    ListFolder("/dev", "ttyACM*", devices);
    ListFolder("/dev", "ttyUSB*", devices);
    return devices;
}

SerialScannerSource::SerialScannerSource(const wxString& device, int baudRate, Poster poster)
    : m_device(device), m_baudRate(baudRate), m_poster(std::move(poster))
{
    if (!m_poster)
        m_poster = [](std::function<void()> call) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(call));
        };
}

SerialScannerSource::~SerialScannerSource()
{
    Close();
}

bool SerialScannerSource::Open(CodeSink sink, wxString& error)
{
    Close();
    if (m_device.empty())
    {
        error = wxString::FromUTF8("не выбрано устройство сканера");
        return false;
    }
    const int fd = ::open(m_device.fn_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        error = SystemError(m_device);
        return false;
    }
    if (::isatty(fd))
    {
        termios settings{};
        if (::tcgetattr(fd, &settings) != 0)
        {
            error = SystemError(m_device);
            ::close(fd);
            return false;
        }
        ::cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&settings, SpeedOf(m_baudRate));
        ::cfsetospeed(&settings, SpeedOf(m_baudRate));
        if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        {
            error = SystemError(m_device);
            ::close(fd);
            return false;
        }
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        error = SystemError(m_device);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_sink = std::make_shared<CodeSink>(std::move(sink));
    m_reader = std::thread(&SerialScannerSource::Read, this, m_sink);
    return true;
}

void SerialScannerSource::Close()
{
    if (m_reader.joinable())
    {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &stop, 1);
        m_reader.join();
    }
    m_sink.reset();
    for (int* fd : {&m_fd, &m_wake[0], &m_wake[1]})
    {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SerialScannerSource::Read(std::shared_ptr<CodeSink> sink)
{
    const std::weak_ptr<CodeSink> target = sink;
    sink.reset();
    ScanLineSplitter splitter;
    char buffer[256];
    for (;;)
    {
        pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0)
        {
            // The other end went (a pipe's writer closed, a terminal hung up): wait for it to come
            // back rather than spin, and leave when the source is closed.
            if (count < 0 && errno != EIO)
                return;
            pollfd stop = {m_wake[0], POLLIN, 0};
            if (::poll(&stop, 1, 200) > 0)
                return;
            continue;
        }
        for (const wxString& code : splitter.Feed(buffer, static_cast<size_t>(count)))
            m_poster([target, code] {
                if (const std::shared_ptr<CodeSink> live = target.lock())
                    (*live)(code);
            });
    }
}

bool FakeScannerSource::Open(CodeSink sink, wxString& error)
{
    ++m_openCount;
    if (!m_openFailure.empty())
    {
        error = m_openFailure;
        return false;
    }
    m_sink = std::move(sink);
    return true;
}

void FakeScannerSource::Close()
{
    m_sink = nullptr;
}

bool FakeScannerSource::Scan(const wxString& code)
{
    if (!m_sink)
        return false;
    const CodeSink sink = m_sink;
    sink(code);
    return true;
}

} // namespace devices
