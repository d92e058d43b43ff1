#pragma once

class TDM;

// Wires the data module's security steps: the flag file is made sure of and loaded after the
// shared settings are read, the current account's start is logged once the database is
// connected, and its end when the data module goes.
void InstallSecurityHooks(TDM &dm);
