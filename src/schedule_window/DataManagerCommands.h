#pragma once

#include "data_manager/ui/DataManagerServices.h"

class TDM;

// The Data Manager's CSV and archive commands (export, import, backup, restore), put into every
// hook of `services` that is still empty: a caller (a test) may have put its own there.
void AddDataManagerCommands(DataManagerServices &services, TDM &dm);
