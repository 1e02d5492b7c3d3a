#include "scripting/Scripter.h"

// The start-up data fixes come with their scenario; until then they change nothing.
void CScripter::DeleteOrphanSales() {}

void CScripter::EnsureCurrencyRate() {}
