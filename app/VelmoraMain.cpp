// The program: the application object of app/Velmora.h started with its arguments.
#include "app/ProgramLocale.h"
#include "app/Secrets.h"
#include "app/Velmora.h"

int main(int argc, char** argv)
{
    PrepareProgramLocale();
    // Out of the process list before the toolkit (or anything else) copies the arguments.
    KeepCommandLinePassword(TakePasswordFromArguments(argc, argv));
    wxApp::SetInstance(new CVelmoraApp);
    return wxEntry(argc, argv);
}
