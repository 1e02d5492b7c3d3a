// Kelvane's entry point: the chart viewer.
#include <wx/wx.h>

class CKelvaneApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Kelvane", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CKelvaneApp);
