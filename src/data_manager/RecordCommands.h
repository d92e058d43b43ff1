#pragma once

#include <QString>
#include <QStringList>

class Prompter;
class TableGridModel;

// The Data Manager's Records commands that delete rows, without widgets, over the grid's editing
// state. Rows are held by identity: a row marked and then moved by another copy's insert is
// still the row deleted, and a marked row another copy deleted meanwhile is skipped and said so.
namespace RecordCommands {

// Records > Delete Selected Records: "No records are selected..." without marks; otherwise the
// question names the rows it will delete (the first few, then "and N more"), and each is deleted
// through the data module's delete rules (one cascade question for them all).
void deleteSelected(TableGridModel &model, Prompter &prompter);

// Records > Delete All Records of the table called `name`: asks, makes the silent safety backup
// and deletes every row through the data module's delete rules (one cascade question).
void deleteAll(TableGridModel &model, const QString &name, Prompter &prompter);

// The rows a question names: the first `shown` labels, then "and N more", on one line.
QString namedList(const QStringList &labels, int shown = 5);

} // namespace RecordCommands
