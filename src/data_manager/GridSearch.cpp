/*
 * Searches rows through callbacks supplied by the caller, and replaces over a whole table with one
 * SQL statement. The steps share m_continues, which tells findNext() whether to begin on the
 * current row or on the one beside it. A search ends at the first or last row and does not wrap
 * round.
 */
#include "data_manager/GridSearch.h"

#include "common/DataFns.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"

const QString GridSearch::NoMatches = QStringLiteral("No matches found.");

int GridSearch::findNext(int current, int rowCount, const QString &text, bool down, bool matchCase,
                         const RowText &rowText, Prompter &prompter)
{
    const int step = down ? 1 : -1;
    // From row 4 with the flag set, searching down begins at 5 and searching up at 3; a start
    // outside the rows skips the loop and counts as no match.
    int row = current;
    if (m_continues)
        row += step;
    const QString wanted = matchCase ? text : text.toUpper();
    int found = -1;
    for (; row >= 0 && row < rowCount; row += step) {
        const QString value = matchCase ? rowText(row) : rowText(row).toUpper();
        if (value.contains(wanted)) {
            found = row;
            break;
        }
    }
    if (found < 0)
        prompter.information(TranslateText(NoMatches));
    m_continues = true;
    return found;
}

int GridSearch::replaceNext(int current, int rowCount, const QString &text,
                            const QString &replacement, const RowText &rowText,
                            const RowText &fieldValue, const WriteRow &write, Prompter &prompter)
{
    m_continues = false;
    const QString wanted = text.toUpper();
    // A negative `current`, as when no row is selected, starts at row 0.
    for (int row = std::max(current, 0); row < rowCount; ++row) {
        if (!rowText(row).toUpper().contains(wanted))
            continue;
        // Set before the write, so a following find moves past this row even when the write fails.
        m_continues = true;
        try {
            write(row, ReplaceFirstNoCase(fieldValue(row), text, replacement, 1));
        } catch (const EngineError &e) {
            prompter.taskDialog(TranslateText(QStringLiteral("Error")),
                                TranslateText(QStringLiteral("An error has occured")), e.message(),
                                Prompter::Buttons::Ok, Prompter::Icon::Error);
            return -1;
        }
        return row;
    }
    prompter.information(TranslateText(NoMatches));
    return -1;
}

int GridSearch::replaceAll(TDM &dm, const QString &table, const QString &field, const QString &text,
                           const QString &replacement)
{
    // Only rows that the replacement changes are written, so the count says whether anything
    // matched.
    Query q(dm.DB);
    // Names cannot be bound, so they are quoted into the text. Values 0 and 1 serve the SET part,
    // 2 and 3 repeat them for the WHERE part.
    q.setSql(QStringLiteral("UPDATE %1 SET %2 = REPLACE(%2, ?, ?) WHERE REPLACE(%2, ?, ?) <> %2")
                 .arg(SqlText::quoteName(table), SqlText::quoteName(field)));
    q.bindValue(0, text);
    q.bindValue(1, replacement);
    q.bindValue(2, text);
    q.bindValue(3, replacement);
    // An empty search text runs no statement and is reported as no match.
    const int changed = text.isEmpty() ? 0 : q.execute();
    if (changed > 0)
        m_continues = true;
    else
        dm.prompter().information(TranslateText(NoMatches));
    return changed;
}
