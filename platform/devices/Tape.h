#pragma once
// The paper tape of an emulated cash register: a text file to which every cheque and report is
// appended as a block of lines, so a person can read what the register would have printed.

#include <vector>

#include <wx/string.h>

namespace devices {

class Tape
{
public:
    // A tape that prints nowhere (the emulators of tests).
    Tape() = default;
    explicit Tape(const wxString& path) : m_path(path) {}

    bool IsOn() const { return !m_path.empty(); }
    const wxString& GetPath() const { return m_path; }

    // Appends the block under a rule with the device's name and the time; false with the reason
    // when the file cannot be written (the register then reports a printer failure).
    bool Print(const wxString& device, const std::vector<wxString>& lines, wxString* error = nullptr);

private:
    wxString m_path;
};

// Where an emulator started by the program keeps its tape: the file of that name in the folder
// VELMORA_KKM_TAPE_DIR names, else in the user's data folder ($XDG_DATA_HOME or ~/.local/share,
// then "Tarnel Software/Velmora").
wxString DefaultTapePath(const wxString& fileName);

// The width of a tape line, and a line with the text on the left and the amount on the right.
constexpr int kTapeWidth = 40;
wxString TapeLine(const wxString& left, const wxString& right);
// Money on the tape: two decimals, a point.
wxString TapeAmount(double amount);
wxString TapeQuantity(double quantity);

} // namespace devices
