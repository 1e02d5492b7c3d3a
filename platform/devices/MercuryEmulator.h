#pragma once
// The Mercury register's control, emulated: created by its class identifier, driven by the
// dispatch identifiers below. Its port, speed and password are properties; the connection opens
// and closes by method; a cheque is laid out by line numbers, which must grow from call to call
// within a cheque (the device cannot go back up the paper). Every failure is an automation error
// whose description is also the device's last error (property 316). The type code (257) chooses
// the command set of the program's cheques; the emulator answers 1 unless told otherwise.

#include <map>

#include "platform/devices/DispatchEmulator.h"

namespace devices {

namespace mercury {

inline constexpr const char* kClassId = "{ED0257F0-3434-4934-B6A9-D37E14C55986}";

enum Member
{
    kOpen = 201,
    kClose = 202,
    kBeginChequeA = 203,
    kSaleA = 204,
    kPaymentA = 206,
    kBeginChequeB = 210,
    kEndChequeB = 213,
    kHeaderField1 = 215,
    kHeaderLine = 216,
    kHeaderField2 = 217,
    kHeaderField3 = 218,
    kHeaderField4 = 219,
    kHeaderField5 = 220,
    kHeaderField6 = 221,
    kHeaderField7 = 222,
    kSaleB = 223,
    kNegativeSumB = 225,
    kAfterSalesB = 226,
    kPaymentB = 227,
    kAfterPaymentB = 228,
    kNameB = 232,
    kZReport = 235,
    kTypeCode = 257,
    kPort = 265,
    kBaudRate = 266,
    kPassword = 267,
    kIsOpen = 280,
    kLastError = 316,
    kXReport = 342,
};

} // namespace mercury

class MercuryEmulator : public DispatchEmulator
{
public:
    explicit MercuryEmulator(Tape tape = Tape());

    int GetPort() const { return m_port; }
    int GetBaudRate() const { return m_baudRate; }
    bool IsOpen() const { return m_open; }

protected:
    ole::Variant DoGet(int member) override;
    void DoPut(int member, const ole::Variant& value) override;
    ole::Variant DoCall(int member, const std::vector<ole::Variant>& arguments) override;
    void SetLastError(const wxString& description) override { m_lastError = description; }

private:
    void RequireOpen(int member);
    void BeginCheque(int member, char commandSet);
    void RequireCheque(int member, char commandSet);
    // Puts the text on line number line of the cheque (set B and the header of both sets).
    void PrintAt(int member, int line, const wxString& text);
    static wxString SaleLine(const ole::Currency& price, int department, int quantity100);
    void EndCheque(int member);
    int TakeReport(int member, bool closeShift);

    int m_port = 0;
    int m_baudRate = 0;
    wxString m_password;
    bool m_open = false;
    wxString m_lastError;

    char m_commandSet = 0;  // 'A' or 'B' while a cheque is being laid out
    int m_lastLine = -1;
    wxString m_pendingName;
    std::vector<wxString> m_cheque;
    double m_chequeTotal = 0;

    int m_shift = 1;
    int m_shiftCheques = 0;
    double m_shiftTotal = 0;
};

} // namespace devices
