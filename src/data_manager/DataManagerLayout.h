#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the Data Manager shows and when its commands are on: the list "Select Data to View", the
// single-record pages with their editors, and the enabling rules of the list and page steps.
namespace DataManagerLayout {

constexpr int SqlFileChoice = 10; // "SQL File" in the list
constexpr int DetailPage = 0;

struct ListChoice
{
    QString caption;
    QString table; // empty for "SQL File"
};
// The eleven list items in order.
const QList<ListChoice> &listChoices();

// The list choice the window starts on for a remembered LastTable: a remembered "SQL File" (no
// file is open yet) or "Employees" starts on "Categories", as does anything out of range.
int startingChoice(int lastTable);
// The page the window starts on for a remembered LastTableTab (out of range: the Detail page).
int startingPage(int lastTableTab);

enum class EditorKind {
    Text,     // a line edit
    ReadOnly, // a line edit that cannot be changed (an assigned number)
    Lookup,   // a combo box listing a source's fields; stores the key (the first listed field)
    Memo,     // a multi-line text
    Color,    // a number with a "..." colour button (Windows RGB, red in the low byte)
    Days,     // a day text with a "..." day button
    Password, // masked; what is typed is stored hashed
    Level,    // "A", "M", "U"
    Date,     // TDBDateTimePicker
    Check,    // a check box storing True / False
};

struct Editor
{
    QString field;
    EditorKind kind = EditorKind::Text;
    QString lookupTable;      // Lookup: the source table
    QStringList lookupFields; // Lookup: the fields shown, the key first
};

struct Page
{
    QString caption;
    QString table;          // empty for the Detail page
    QStringList alsoOpened; // tables the page's look-ups read
    QList<Editor> editors;
};
// The ten pages in order: 0 Detail, 1..9 one table each (Users has none).
const QList<Page> &pages();

// Which of the commands that depend on the list and page are on.
struct CommandStates
{
    bool reindex = true;
    bool replace = true;
    bool insert = true;
    bool deleteSelected = true;
    bool deleteAll = true;
    bool operator==(const CommandStates &o) const
    {
        return reindex == o.reindex && replace == o.replace && insert == o.insert &&
               deleteSelected == o.deleteSelected && deleteAll == o.deleteAll;
    }
};
// After the list step (choosing from the list) and the page step (changing the page), which the
// window runs in that order: with "SQL File" on the Detail page the table commands are off;
// Delete Selected Records works on the Detail page's grid only; Replace follows the list choice.
CommandStates commandStates(int page, int listChoice);

} // namespace DataManagerLayout
