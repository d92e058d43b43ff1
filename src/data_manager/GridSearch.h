#pragma once

#include <QString>

#include <functional>

class DataSet;
class Prompter;
class TDM;

// Find and Replace of the Data Manager over the rows of a data set, without widgets: the window
// gives the row the step starts on and how to read the searched text of a row.
class GridSearch
{
public:
    using RowText = std::function<QString(int row)>;

    static const QString NoMatches; // "No matches found."

    // The search-continues flag: cleared when Find or Replace starts, set after every find step
    // so that the next one starts one row further.
    bool continues() const { return m_continues; }
    void restart() { m_continues = false; }

    // One Find Next from `current` over `rowCount` rows: the row found, or -1 after showing
    // "No matches found." (the caller stays on, or returns to, `current`). Without match case
    // both texts are compared upper-cased.
    int findNext(int current, int rowCount, const QString &text, bool down, bool matchCase,
                 const RowText &rowText, Prompter &prompter);

    // One Replace: from `current` itself (not one further), downwards and ignoring case, the
    // first row whose text holds `text` gets its first occurrence replaced in `field` (through
    // `write`, which edits and posts the row). Returns the row replaced, or -1 (no match shown
    // as "No matches found.", or a row that could not be put into editing, shown as the task
    // dialog "An error has occured").
    using WriteRow = std::function<void(int row, const QString &newValue)>;
    int replaceNext(int current, int rowCount, const QString &text, const QString &replacement,
                    const RowText &rowText, const RowText &fieldValue, const WriteRow &write,
                    Prompter &prompter);

    // Replace All: one UPDATE of `field` over the whole table, the texts bound as values. Sets
    // the flag when a row changed, otherwise shows "No matches found.". Returns the rows
    // changed.
    int replaceAll(TDM &dm, const QString &table, const QString &field, const QString &text,
                   const QString &replacement);

private:
    bool m_continues = false;
};
