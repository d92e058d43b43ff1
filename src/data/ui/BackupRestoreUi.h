#pragma once

#include "data/Restore.h"

class QWidget;
class TDM;

// "&Backup Data": writes a backup archive of the data folder and says where it went (or what
// failed) through the data module's prompter. True when an archive was written.
bool BackupDataCommand(QWidget *parent, TDM &dm);

// "Re&store Data": lets the user pick an archive (ZIP files, starting in the data folder's
// "Backup" folder, existing files only) and runs the restore step on it. Cancelling the dialog
// gives Outcome::Declined. Whatever the outcome, the data sets of the database were closed or may
// be stale: the caller reopens the data set it shows (through OpenTableSafely).
RestoreResult RestoreDataCommand(QWidget *parent, TDM &dm);
