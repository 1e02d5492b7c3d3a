#pragma once
// What the emulated automation objects share: every get, put and call is written down in order
// (CallText.h), and a test can script the object's answers in place of the emulated device's.
//   get 62                       put 62 TRUE                  call 80()
//   call 204("Стрижка", CY(5400000), FALSE, 1, 0, 0, 100, 2, 0, "", 0)
// The calls are kept in memory only; what the register prints goes to its tape.

#include <map>
#include <string>
#include <vector>

#include "platform/devices/Automation.h"
#include "platform/devices/Tape.h"

namespace devices {

class DispatchEmulator : public Dispatch
{
public:
    explicit DispatchEmulator(Tape tape) : m_tape(std::move(tape)) {}

    ole::Variant Get(int member) final;
    void Put(int member, const ole::Variant& value) final;
    ole::Variant Call(int member, const std::vector<ole::Variant>& arguments) final;

    // The method answers the result without the device doing anything: on every call, or only on
    // its occurrence-th call (counted from 1).
    void ScriptResult(int member, int result, int occurrence = 0);
    // The property reads as the value whatever the device's state.
    void ScriptProperty(int member, const ole::Variant& value);
    // The callNumber-th access of any kind (counted from 1, as GetCalls lists them) raises an
    // automation error with the description, which also becomes the device's last error.
    void ScriptError(int callNumber, const wxString& description);

    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    const Tape& GetTape() const { return m_tape; }

protected:
    virtual ole::Variant DoGet(int member) = 0;
    virtual void DoPut(int member, const ole::Variant& value) = 0;
    virtual ole::Variant DoCall(int member, const std::vector<ole::Variant>& arguments) = 0;
    // The device's own failure: remembered as its last error, then raised.
    [[noreturn]] void Raise(int member, const wxString& description);
    virtual void SetLastError(const wxString& description) {}

    // Prints the block on the tape; false (with the reason made the last error) when it failed.
    bool PrintOnTape(const wxString& device, const std::vector<wxString>& lines);
    const wxString& GetTapeError() const { return m_tapeError; }

    // Typed reading of the arguments a call received; a wrong count or type raises.
    int IntArgument(int member, const std::vector<ole::Variant>& arguments, size_t index);
    wxString TextArgument(int member, const std::vector<ole::Variant>& arguments, size_t index);
    ole::Currency CurrencyArgument(int member, const std::vector<ole::Variant>& arguments, size_t index);
    bool BoolArgument(int member, const std::vector<ole::Variant>& arguments, size_t index);

private:
    void Record(std::string call, int member);
    const ole::Variant& Argument(int member, const std::vector<ole::Variant>& arguments, size_t index);

    Tape m_tape;
    wxString m_tapeError;
    std::vector<std::string> m_calls;
    struct ScriptedResult
    {
        int result;
        int occurrence;
    };
    std::multimap<int, ScriptedResult> m_results;
    std::map<int, int> m_callCounts;
    std::map<int, ole::Variant> m_properties;
    std::map<int, wxString> m_errors;
};

// The value of a put as the device takes it: integers, BOOL and doubles are converted between each
// other; text stays text; anything else raises a type mismatch.
int ToInt(int member, const ole::Variant& value);
double ToDouble(int member, const ole::Variant& value);
bool ToBool(int member, const ole::Variant& value);
wxString ToText(int member, const ole::Variant& value);

} // namespace devices
