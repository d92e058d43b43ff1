/*
 * Gives the data module three callbacks that look up its settings, prompter and clock when they
 * run, not when they are installed.
 */
#include "accounts/DataModuleSecurity.h"

#include "accounts/Accounts.h"
#include "data/fDM.h"
#include "settings/Config.h"

void InstallSecurityHooks(TDM &dm)
{
    // Captured by reference, so no callback may outlive `dm`.
    dm.loadSecurity = [&dm]() {
        TConfig &cfg = dm.config();
        cfg.Secure.EnsureSecurityFile(cfg.DataPath, dm.prompter());
        cfg.Secure.LoadSecurity(cfg.DataPath, dm.prompter());
    };
    dm.logUserStart = [&dm]() {
        LogUserStart(dm.tblUsers, dm.prompter(), GetWindowsUserName(), dm.clock());
    };
    dm.logUserEnd = [&dm]() {
        LogUserEnd(dm.DB, dm.tblUsers, dm.prompter(), GetWindowsUserName(), dm.clock());
    };
}
