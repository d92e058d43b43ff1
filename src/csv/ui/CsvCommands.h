#pragma once

#include <QString>

class Database;
class DataSet;
class Prompter;
class QWidget;

// The Data Manager's two CSV commands, each one call for its menu item.

// "&Export to CSV": asks for the file (filter CSV/Text/All files, extension CSV, the proposed
// name, starting in dataPath, asking before replacing a file) and writes the data set's rows in
// its current order in the export form (CsvExport.h). False when the user cancelled or the file
// could not be written (that failure is shown through the prompter).
bool ExportTableToCsv(QWidget *parent, DataSet &dataSet, const QString &proposedName,
                      const QString &dataPath, Prompter &prompter);

// "I&mport CSV File": runs the "Import Text Wizard" over the database's tables, with tableName
// chosen in its table list. The wizard's result: QDialog::Accepted after an import,
// QDialog::Rejected after Cancel, TfrmImportCSV::ResultAbort when the file dialog was cancelled.
int RunImportCsvWizard(QWidget *parent, const QString &tableName, Database &db, Prompter &prompter);
