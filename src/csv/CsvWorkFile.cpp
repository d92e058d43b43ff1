/*
 * Builds delimited text from cells in memory, gathering it as one QString that is encoded to UTF-8
 * at the end.
 */
#include "csv/CsvWorkFile.h"

QByteArray CsvWorkFileBytes(const QStringList &titles, const QVector<QStringList> &rows,
                            bool withTitles)
{
    QString text;
    if (withTitles)
        text += titles.join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (const QStringList &row : rows) {
        // Cells are tested without trimming, so a single blank is enough to keep the row.
        bool any = false;
        for (const QString &cell : row)
            any = any || !cell.isEmpty();
        if (!any)
            continue;
        QStringList cells;
        for (const QString &cell : row) {
            if (cell.isEmpty()) {
                cells << QString();
            } else {
                QString s = cell;
                // Doubling comes before the enclosing quotes are added: a"b becomes "a""b".
                s.replace(QLatin1Char('"'), QLatin1String("\"\""));
                cells << QLatin1Char('"') + s + QLatin1Char('"');
            }
        }
        text += cells.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}
