#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The import work file the wizard hands to the engine: comma-separated, CR LF after every line.
// With titles, the first line holds every column's title, unquoted (an empty title included).
// Each row follows with its non-empty cells in double quotes (inner quotes doubled) and its empty
// cells as nothing; a row whose cells are all empty is left out (one of blanks is written).
QByteArray CsvWorkFileBytes(const QStringList &titles, const QVector<QStringList> &rows,
                            bool withTitles);
