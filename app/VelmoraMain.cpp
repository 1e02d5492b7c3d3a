// Velmora's entry point. Start-up grows here as the application core is built.
#include <wx/wx.h>

class CVelmoraApp : public wxApp
{
public:
    bool OnInit() override
    {
        SetVendorName("Tarnel Software");
        SetAppName("Velmora");
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Velmora", wxDefaultPosition, wxSize(1024, 768));
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(CVelmoraApp);
