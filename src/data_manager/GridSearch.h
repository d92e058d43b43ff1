#pragma once

#include <QString>

#include <functional>

class Prompter;
class TableGridModel;

// Find and Replace of the Data Manager, without widgets, over the rows of the grid's editing
// state (TableGridModel). A step starts on the data set's current row, which the data set holds
// by identity, so another running copy adding or removing rows between two steps does not move
// the search onto another row. Every write goes through the model, that is through the data
// module's post: field checks, cascades, row locks and the edit-error questions apply.
//
// Case: without match case, Find, Replace and Replace All all compare letter for letter without
// regard to case (holds(); Å with å, but ß is not SS), and the replaces replace what that
// comparison found.
class GridSearch
{
public:
    using RowText = std::function<QString(int row)>;

    static const QString NoMatches; // "No matches found."

    // The search-continues flag: cleared when Find or Replace starts, set after every find step
    // so that the next one starts one row further.
    bool continues() const { return m_continues; }
    void restart() { m_continues = false; }

    // The walk of one Find Next from `current` over `rowCount` rows: the row found, or -1 after
    // showing "No matches found.".
    int findNext(int current, int rowCount, const QString &text, bool down, bool matchCase,
                 const RowText &rowText, Prompter &prompter);

    // One Find Next in `column` from the data set's current row: the data set moves to the row
    // found (true), or stays on the row the step started on.
    bool findNext(TableGridModel &model, int column, const QString &text, bool down, bool matchCase,
                  Prompter &prompter);

    // One Replace: from the current row itself (not one further), downwards and ignoring case,
    // the first row whose text in `column` holds `text` gets its first occurrence replaced and is
    // posted; the data set stays on it. A failure (the row cannot be put into editing, the value
    // is refused) is shown as the task dialog "An error has occured"; no match as "No matches
    // found.". True when a row was written.
    bool replaceNext(TableGridModel &model, int column, const QString &text,
                     const QString &replacement, Prompter &prompter);

    // Replace All: every occurrence in every row whose text in `column` holds `text`, ignoring
    // case as Replace does, written row by row through the data module in one transaction, all
    // or nothing. A new value the field would refuse (text in a number, a date that no longer
    // reads, too long) is refused before anything changes, naming the first such row; a key
    // column asks its cascade question once, before the transaction. Returns the rows changed.
    int replaceAll(TableGridModel &model, int column, const QString &text,
                   const QString &replacement, Prompter &prompter);

    // The one notion of case of the search, and the replaces built on it.
    static bool holds(const QString &value, const QString &text, bool matchCase = false);
    static QString replacedFirst(const QString &value, const QString &text,
                                 const QString &replacement);
    static QString replacedAll(const QString &value, const QString &text,
                               const QString &replacement);

private:
    bool m_continues = false;
};
