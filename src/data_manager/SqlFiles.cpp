#include "data_manager/SqlFiles.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace SqlFiles {

QString fileFilter()
{
    return QStringLiteral("SQL Files (*.SQL *.sql);;Text Files (*.TXT *.txt);;All Files (*)");
}

QString readFile(const QString &path)
{
    // Opened without text mode, so line endings arrive as they are in the file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(QStringLiteral("Cannot read \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(path), f.errorString())
                                     .toStdString());
    }
    return QString::fromLocal8Bit(f.readAll());
}

bool isQuery(const QString &statement)
{
    static const QStringList queries{QStringLiteral("SELECT"), QStringLiteral("VALUES"),
                                     QStringLiteral("TABLE")};
    return queries.contains(SqlText::mainVerb(statement));
}

bool mayExecute(const QString &script)
{
    for (const QString &statement : SqlText::splitStatements(script)) {
        if (isQuery(statement))
            return false;
    }
    return true;
}

QString selectRefusedMessage()
{
    return QStringLiteral("SELECT Queries cannot be executed only opened.");
}

int transactionStatement(const QString &script, QString *word)
{
    const QStringList statements = SqlText::splitStatements(script);
    for (int i = 0; i < statements.size(); ++i) {
        const QVector<SqlText::Token> t = SqlText::tokenize(statements.at(i));
        if (t.isEmpty() || t.first().kind != SqlText::Token::Word)
            continue;
        const QString first = t.first().text.toUpper();
        const QString second = t.size() > 1 ? t.at(1).text.toUpper() : QString();
        static const QStringList always{
            QStringLiteral("BEGIN"),    QStringLiteral("COMMIT"), QStringLiteral("END"),
            QStringLiteral("ROLLBACK"), QStringLiteral("ABORT"),  QStringLiteral("SAVEPOINT"),
            QStringLiteral("RELEASE"),  QStringLiteral("ATTACH"), QStringLiteral("DETACH")};
        const bool refused =
            always.contains(first) ||
            ((first == QLatin1String("START") || first == QLatin1String("PREPARE")) &&
             second == QLatin1String("TRANSACTION"));
        if (refused) {
            if (word)
                *word = t.first().text;
            return i + 1;
        }
    }
    return 0;
}

QString transactionRefusedMessage(int statement, const QString &word)
{
    return TranslateText(QStringLiteral("Statement %1 of the file begins with %2. An SQL file is "
                                        "run as one transaction of its own, all of it or "
                                        "nothing, so it cannot begin, end or roll back "
                                        "transactions, set savepoints or attach other databases "
                                        "itself. Nothing was run."))
        .arg(statement)
        .arg(word.toUpper());
}

bool executeFile(TDM &dm, const QString &text, Prompter &prompter)
{
    if (!mayExecute(text)) {
        prompter.information(TranslateText(selectRefusedMessage()));
        return false;
    }
    QString word;
    if (const int at = transactionStatement(text, &word)) {
        prompter.information(transactionRefusedMessage(at, word));
        return false;
    }
    bool ran = false;
    try {
        Transaction tx(dm.DB);
        Query q(dm.DB);
        q.setSql(text);
        q.executeWritten();
        tx.commit();
        ran = true;
    } catch (const EngineError &e) {
        prompter.error(e.message() + QStringLiteral("\n\n") +
                           TranslateText(QStringLiteral("Nothing of the file was kept.")),
                       TranslateText(QStringLiteral("Error")));
    }
    // Whatever happened, later writes must not end up in a transaction nobody commits.
    if (dm.DB.rollBackStrayTransaction()) {
        prompter.error(TranslateText(QStringLiteral("The SQL file left the database inside a "
                                                    "transaction. It was rolled back, so "
                                                    "nothing of the file was kept.")),
                       TranslateText(QStringLiteral("Error")));
        ran = false;
    }
    if (ran)
        dm.noteScheduleRewritten();
    return ran;
}

Command commandFromDesktopExec(const QString &exec, const QString &file)
{
    // Splitting comes before the field codes are replaced, so a file path with blanks stays one
    // argument. `"/opt/my ed/ed" --new %F` with the file "a b.sql" gives the program "/opt/my
    // ed/ed" and the arguments "--new" and "a b.sql".
    QStringList parts;
    QString current;
    // `any` remembers that a quote was seen, so that "" yields an empty argument instead of
    // vanishing.
    bool quoted = false, any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char('\\') && quoted && i + 1 < exec.size()) {
            // Inside quotes a backslash takes the next character as it is, so \" does not end the
            // quoted part; outside quotes it is an ordinary character.
            current += exec.at(++i);
        } else if (c.isSpace() && !quoted) {
            if (any || !current.isEmpty())
                parts << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last part has no blank behind it to end it.
    if (any || !current.isEmpty())
        parts << current;

    Command cmd;
    for (const QString &part : std::as_const(parts)) {
        static const QStringList fileCodes{QStringLiteral("%f"), QStringLiteral("%F"),
                                           QStringLiteral("%u"), QStringLiteral("%U")};
        if (fileCodes.contains(part)) {
            if (!file.isEmpty())
                cmd.arguments << file;
            continue;
        }
        QString out;
        bool dropped = false;
        for (int i = 0; i < part.size(); ++i) {
            if (part.at(i) == QLatin1Char('%') && i + 1 < part.size()) {
                if (part.at(i + 1) == QLatin1Char('%'))
                    out += QLatin1Char('%');
                else
                    dropped = true;
                ++i;
            } else {
                out += part.at(i);
            }
        }
        // A part that was only a code such as "%i" disappears, while an argument written as "" is
        // kept.
        if (out.isEmpty() && dropped)
            continue;
        if (cmd.program.isEmpty())
            cmd.program = out;
        else
            cmd.arguments << out;
    }
    return cmd;
}

QList<Command> editorCommands(const QString &file, const QString &desktopExec,
                              const std::function<QString(const char *)> &environment)
{
    QList<Command> commands;
    if (!desktopExec.trimmed().isEmpty()) {
        Command c = commandFromDesktopExec(desktopExec, file);
        if (!c.program.isEmpty())
            commands << c;
    }
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        const QString value = environment(variable).trimmed();
        if (value.isEmpty())
            continue;
        // The variable may carry options ("code --wait"): split like a command line.
        Command c = commandFromDesktopExec(value, QString());
        if (c.program.isEmpty())
            continue;
        // The value was split without a file, so the file is added here, as the last argument.
        if (!file.isEmpty())
            c.arguments << file;
        commands << c;
    }
    return commands;
}

namespace {

std::function<QString()> &lookupOverride()
{
    static std::function<QString()> f;
    return f;
}

QString execOfDesktopEntry(const QString &entry)
{
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry.trimmed());
    if (path.isEmpty())
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    // Only the main group counts, since other groups of the entry, such as its actions, can have
    // Exec lines of their own.
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

} // namespace

void setDesktopEditorLookup(std::function<QString()> lookup)
{
    lookupOverride() = std::move(lookup);
}

QString desktopTextEditorExec()
{
    if (lookupOverride())
        return lookupOverride()();
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess p;
    p.start(xdgMime,
            {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // The wait is bounded so that a hanging helper cannot block the window for good; after the
    // kill, a second short wait lets the process end before `p` is destroyed.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    const QString entry = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The answer may name several entries separated by semicolons; the first one is used.
    return entry.isEmpty() ? QString() : execOfDesktopEntry(entry.section(QLatin1Char(';'), 0, 0));
}

bool launchEditor(const QString &file, Prompter &prompter)
{
    const QList<Command> commands = editorCommands(
        file, desktopTextEditorExec(), [](const char *name) { return qEnvironmentVariable(name); });
    for (const Command &c : commands) {
        // True means that the process started, not that it opened the file. It is detached, so it
        // can outlive this program.
        if (QProcess::startDetached(c.program, c.arguments))
            return true;
    }
    prompter.error(QStringLiteral("Could not launch ") +
                       (commands.isEmpty() ? QString() : commands.first().program),
                   QStringLiteral("Launch Error"));
    return false;
}

} // namespace SqlFiles
