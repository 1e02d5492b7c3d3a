#include "scripting/Scripter.h"

// Each scenario does nothing until the scripting subsystem writes it.

void CScripter::RunAutoBackup() {}

void CScripter::DeleteOrphanSales() {}

void CScripter::EnsureCurrencyRate() {}
