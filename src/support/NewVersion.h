#pragma once

#include "support/logic/HttpDownload.h"

class Prompter;
class QWidget;
class TConfig;

// "Check for New Version": fetches the maker's version file into the user folder and compares it
// with this build. A newer version is offered in a question; Yes opens its download page in the
// browser, where the user fetches and runs the installer himself (nothing downloaded is run
// here). Only this command contacts the maker's server.
//
// True when the download page was opened: the program closes then, so that the installer can
// replace it.
bool CheckForNewVersion(const TConfig &config, Prompter &prompter, QWidget *owner = nullptr,
                        int transferTimeout = HttpDownload::DefaultTransferTimeout);
