#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Prompter;
class TDM;

// SQL files of the Data Manager: plain text holding one statement, opened (a SELECT) or executed
// (anything else), and written in the user's own text editor.
namespace SqlFiles {

// "SQL Files|*.SQL|Text Files|*.TXT|All Files|*.*" in the file dialogs' form.
QString fileFilter();
// The file's whole text (the system's 8-bit encoding). Throws std::runtime_error naming the file
// when it cannot be read.
QString readFile(const QString &path);
// A file may be executed only when none of its statements is a query (SELECT, VALUES, TABLE, or a
// WITH clause leading to one): what only reads rows is opened. Statements that write with the
// help of a query (INSERT ... SELECT, DELETE ... WHERE x IN (SELECT ...)) are executed.
bool mayExecute(const QString &script);
// Whether a statement is one that Open SQL File shows: it reads rows.
bool isQuery(const QString &statement);
QString selectRefusedMessage(); // "SELECT Queries cannot be executed only opened."

// An SQL file is executed in one transaction of the program's own, so a statement that steers
// transactions itself (BEGIN, START TRANSACTION, COMMIT, END, ROLLBACK, ABORT, SAVEPOINT,
// RELEASE, PREPARE TRANSACTION) or reaches another database file (ATTACH, DETACH) is refused
// before anything runs. The 1-based number of the first such statement (0: none) and its word.
int transactionStatement(const QString &script, QString *word = nullptr);
QString transactionRefusedMessage(int statement, const QString &word);

// Execute SQL File with the file's text: refused, running nothing, when it holds "SELECT" or a
// statement of transactionStatement(); otherwise all its statements in one transaction, all or
// none (a failure is shown and nothing of the file stays). Afterwards the connection must be back
// outside any transaction; if SQL left one open, it is rolled back and the user told. A file that
// ran empties the schedule window's undo list. True when it ran.
bool executeFile(TDM &dm, const QString &text, Prompter &prompter);

// A program with its arguments.
struct Command
{
    QString program;
    QStringList arguments;
    bool operator==(const Command &o) const
    {
        return program == o.program && arguments == o.arguments;
    }
};

// The command line of a desktop entry's Exec value for `file` (none: ""): field codes %f %F %u
// %U become the file (or nothing), other field codes go, "%%" is a percent sign; quoted
// arguments keep their blanks.
Command commandFromDesktopExec(const QString &exec, const QString &file);

// The user's text editors in the order they are tried: the desktop's default program for plain
// text (`desktopExec`, the Exec value of its entry, "" when there is none), then $VISUAL, then
// $EDITOR (`environment` gives a variable's value).
QList<Command> editorCommands(const QString &file, const QString &desktopExec,
                              const std::function<QString(const char *)> &environment);

// The Exec value of the desktop's default application for text/plain ("" when none is set or
// the lookup is not available).
QString desktopTextEditorExec();
// Tests replace the desktop look-up (an empty function restores it).
void setDesktopEditorLookup(std::function<QString()> lookup);

// Starts the first editor that starts, with `file` (none: ""). When none starts: "Launch Error"
// with "Could not launch " and the name of the editor tried first. True when one started.
bool launchEditor(const QString &file, Prompter &prompter);

} // namespace SqlFiles
