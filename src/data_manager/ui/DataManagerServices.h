#pragma once

#include <functional>

class TfrmTables;

// What the Data Manager asks of the rest of the program. Commands whose hook is unset stay
// disabled: CSV export and import and backup and restore are parts that join later and plug in
// here (the program's start-up fills these in TfrmMain::Services::dataManager).
struct DataManagerServices
{
    std::function<void(int topic)> showHelpTopic;
    std::function<void(TfrmTables &)> exportToCsv;   // File > Export to CSV
    std::function<void(TfrmTables &)> importCsvFile; // File > Import CSV File
    std::function<void(TfrmTables &)> backupData;    // Records > Backup Data
    std::function<void(TfrmTables &)> restoreData;   // Records > Restore Data
};
