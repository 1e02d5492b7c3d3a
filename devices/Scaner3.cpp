#include "devices/Scaner3.h"

void CScaner3::Connect(wxWindow*)
{
    // No scanner is configured until the devices subsystem brings its control.
}
