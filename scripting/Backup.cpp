#include "scripting/Scripter.h"

// The backups come with their scenario; until then start-up and exit back up nothing.
void CScripter::RunAutoBackup() {}
