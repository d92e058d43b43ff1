// The layers of src/ as the README's code map gives them: which folder may include which, and no
// Qt Gui or Widgets header (nor a header of the UI library) in a file of the core library. Every
// failure names the file and line.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Turns the README's folder table into a CodeMap, reads the sources under src/, and holds their
// includes against both. One check follows an include to the file it names and asks whether that
// file's folder is reachable from the including one; the other looks in core files for UI files
// and Qt UI headers. Both return lists of messages, so one run shows all the findings instead of
// stopping at the first. initTestCase has to load the shared members before the tests of the real
// tree run; the table tests feed the same functions small made-up input.
const QString SourceRoot = QStringLiteral(ROSTAVO_SOURCE_DIR);

// A file that cannot be opened reads like an empty one. The callers notice it later: a missing
// README gives the "no section" problem, and a missing library list fails the checks in
// initTestCase.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// --- The code map ---

struct CodeMap
{
    // Kept beside the hash because a QHash has no fixed order; walking this list gives the
    // problems in table order.
    QStringList folders;                // in the order of the table
    // Direct uses only; reachable() adds the indirect ones. A key with an empty list is a folder
    // that may use no other, while a missing key means the folder has no row, so callers ask
    // contains() first.
    QHash<QString, QStringList> mayUse; // folder -> the folders its line names
    // Also takes a missing section or table, used folders without a row, and circles. Whatever is
    // in here fails codeMapNamesEveryFolder.
    QStringList problems;               // rows that cannot be read
};

// "`data/engine`" -> "data/engine"; a leading "src/" and a trailing "/" are left out.
QString folderName(QString text)
{
    // Blanks and backticks go first, or the prefix test would not see "src/" at the start: "
    // `src/data/engine/` " becomes "src/data/engine/", then "data/engine/", then "data/engine". A
    // cell holding just "src/" ends up empty, which readCodeMap reports.
    text = text.trimmed();
    text.remove(QLatin1Char('`'));
    if (text.startsWith(QLatin1String("src/")))
        text = text.mid(4);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// Declared ahead because readCodeMap needs it for the circle check.
QSet<QString> reachable(const CodeMap &map, const QString &folder);

// The first table after the "## Code map" heading: | Folder | Holds | May use |.
CodeMap readCodeMap(const QString &readme)
{
    CodeMap map;
    const QStringList lines = readme.split(QLatin1Char('\n'));
    // The whole line has to equal the heading; more text behind it, even a blank, leaves it
    // unfound.
    int i = lines.indexOf(QStringLiteral("## Code map"));
    if (i < 0) {
        map.problems << QStringLiteral("README.md has no \"## Code map\" section");
        return map;
    }
    // Steps from the heading to the table's header row and stops on it. Without a table i ends at
    // lines.size(), the next loop does nothing and the "no rows" problem is reported.
    while (++i < lines.size() && !lines.at(i).startsWith(QLatin1Char('|'))) {
    }
    // The first ++i passes the header row. The table ends at the first line that does not begin
    // with "|", so a later table in the README is not read.
    for (++i; i < lines.size() && lines.at(i).startsWith(QLatin1Char('|')); ++i) {
        // The outer bars give an empty cell at both ends: "| `a` | A | `b` |" splits into five,
        // with the folder at index 1 and its uses at index 3.
        QStringList cells = lines.at(i).split(QLatin1Char('|'));
        if (cells.size() < 5 || cells.at(1).trimmed().startsWith(QLatin1String("---")))
            continue;
        const QString folder = folderName(cells.at(1));
        // A second row for a folder is refused instead of merged; the first one stays in force.
        // The message adds 1 because i counts from 0.
        if (folder.isEmpty() || map.mayUse.contains(folder)) {
            map.problems << QStringLiteral("README.md:%1: a code map row needs a folder of its own")
                                .arg(i + 1);
            continue;
        }
        QStringList uses;
        static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
        // Only names in backticks count, so the cell may hold other words, and a blank cell gives
        // an empty list.
        for (auto m = quoted.globalMatch(cells.at(3)); m.hasNext();)
            uses << folderName(m.next().captured(1));
        map.folders << folder;
        map.mayUse.insert(folder, uses);
    }
    if (map.folders.isEmpty())
        map.problems << QStringLiteral("README.md: the code map has no rows");
    // Waits until all rows are read, since a row may name a folder that comes further down, as
    // window names common/ui in the sample table.
    for (const QString &folder : std::as_const(map.folders)) {
        for (const QString &used : map.mayUse.value(folder)) {
            if (!map.mayUse.contains(used))
                map.problems << QStringLiteral("code map: %1 may use %2, which has no row")
                                    .arg(folder, used);
        }
    }
    // Dependencies point one way: no folder may reach itself.
    for (const QString &folder : std::as_const(map.folders)) {
        // Every folder on a circle gets its own message: with a to b, b to c and c to a, each of
        // the three reaches itself. A row that lists its own folder is caught the same way.
        if (reachable(map, folder).contains(folder))
            map.problems << QStringLiteral("code map: %1 may use itself through other folders "
                                           "(a circle)")
                                .arg(folder);
    }
    return map;
}

// Every folder a folder may use, directly or through the folders it may use.
QSet<QString> reachable(const CodeMap &map, const QString &folder)
{
    // Both the result and the guard against walking in circles: a folder already in it is not
    // expanded again, so the loop ends even on a faulty map.
    QSet<QString> seen;
    // The starting folder is not put into `seen` here. It gets there only when some path leads
    // back to it, and the circle check rests on that. A folder without a row gives an empty
    // result.
    QStringList todo = map.mayUse.value(folder);
    while (!todo.isEmpty()) {
        const QString next = todo.takeLast();
        if (!seen.contains(next)) {
            seen.insert(next);
            todo += map.mayUse.value(next);
        }
    }
    return seen;
}

// --- Includes ---

struct Include
{
    // Counted from 1, as editors and compilers show it.
    int line = 0;
    QString name;
    // Used only to print the include as it was written; resolve() treats both spellings alike.
    bool angled = false;
};

// The #include lines of a file; lines inside comments do not count.
QList<Include> includesOf(const QString &text)
{
    // Group 1 is the opening sign and group 2 the name. Blanks are allowed around the "#", so "#
    // include" is found too.
    static const QRegularExpression directive(
        QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    QList<Include> out;
    // Lives outside the loop over the lines because a block comment can run over several of them.
    bool inComment = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Drop comments, keeping what lies outside them.
        QString code;
        for (int k = 0; k < line.size(); ++k) {
            if (inComment) {
                // At the last character mid() gives one character instead of two, so the
                // comparison fails without reading past the line.
                if (line.mid(k, 2) == QLatin1String("*/")) {
                    inComment = false;
                    ++k;
                }
            } else if (line.mid(k, 2) == QLatin1String("/*")) {
                inComment = true;
                ++k;
            } else if (line.mid(k, 2) == QLatin1String("//")) {
                // Reached only outside a block comment. What stood before the "//" is already in
                // `code`, so an include with a remark behind it still counts.
                break;
            } else {
                code += line.at(k);
            }
        }
        // Matches the stripped text, not the raw line, and so never sees an include that is
        // commented out.
        const QRegularExpressionMatch m = directive.match(code);
        if (m.hasMatch())
            out << Include{i + 1, m.captured(2).trimmed(), m.captured(1) == QLatin1String("<")};
    }
    return out;
}

// The Qt modules that belong to the UI library, and the header names they hold.
const QStringList &uiModules()
{
    static const QStringList modules{QStringLiteral("QtGui"), QStringLiteral("QtWidgets"),
                                     QStringLiteral("QtPrintSupport"), QStringLiteral("QtOpenGL"),
                                     QStringLiteral("QtOpenGLWidgets")};
    return modules;
}

// Lists the installed headers instead of keeping names here. A folder that does not exist adds no
// files, leaving just the module names, which is why initTestCase looks for QWidget in the result.
QSet<QString> uiHeaderNames(const QString &qtHeaders)
{
    QSet<QString> names;
    for (const QString &module : uiModules()) {
        // The module's own name is a header too, as in <QtGui>.
        names.insert(module);
        const QDir dir(qtHeaders + QLatin1Char('/') + module);
        for (const QString &f : dir.entryList(QDir::Files))
            names.insert(f);
    }
    return names;
}

// Whether an include names a header of Qt's Gui, Widgets or printing modules, in any spelling:
// <QWidget>, <QtWidgets/QWidget>, <QtGui>, <qpainter.h>, "QtGui/qcolor.h" ...
bool isUiQtHeader(const QString &name, const QSet<QString> &uiNames)
{
    // With a slash the first part decides: "QtWidgets/QWidget" is refused for "QtWidgets",
    // "QtCore/QTimer" is not. Without one the name must equal a listed header, letter case
    // included.
    const int slash = name.indexOf(QLatin1Char('/'));
    if (slash > 0)
        return uiModules().contains(name.left(slash));
    return uiNames.contains(name);
}

// A source of src/: its folder relative to src/ and its text.
struct Source
{
    QString path; // relative to src/
    // May be empty: the made-up trees hold such files just so that includes can be resolved to
    // them.
    QString text;
};

// "data/engine/Database.h" gives "data/engine". A file directly in src/ gives an empty string,
// which the layer messages print as "src".
QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// The file of `sources` an include names: beside the including file first, then from src/.
QString resolve(const QString &from, const QString &name, const QSet<QString> &paths)
{
    // cleanPath works out the "..": "../Schema.h" in data/engine/Database.cpp becomes
    // "data/Schema.h". For a file directly in src/ the result starts with "/" and matches nothing,
    // so the lookup from src/ below finds it.
    const QString beside = QDir::cleanPath(folderOf(from) + QLatin1Char('/') + name);
    if (paths.contains(beside))
        return beside;
    const QString rooted = QDir::cleanPath(name);
    // An empty result means the include is not one of the sources, as with Qt and standard headers
    // or generated .moc files.
    return paths.contains(rooted) ? rooted : QString();
}

// Every include of one of the sources that its folder may not make, as "file:line: ...".
QStringList layerViolations(const CodeMap &map, const QList<Source> &sources)
{
    // Filled from all sources before the first include is resolved, since a file may include one
    // that comes later in the list.
    QSet<QString> paths;
    for (const Source &s : sources)
        paths.insert(s.path);
    // Keeps the reachable folders per folder, so the map is walked once for a folder and not once
    // for a file.
    QHash<QString, QSet<QString>> allowed;
    QStringList out;
    for (const Source &s : sources) {
        const QString folder = folderOf(s.path);
        if (!map.mayUse.contains(folder))
            continue; // reported by the folder check
        if (!allowed.contains(folder))
            allowed.insert(folder, reachable(map, folder));
        for (const Include &inc : includesOf(s.text)) {
            const QString target = resolve(s.path, inc.name, paths);
            if (target.isEmpty())
                continue; // not one of ours
            const QString used = folderOf(target);
            // A folder may always use itself. The uses go all the way down: in the sample map
            // window may include common, by way of rules, data and data/engine.
            if (used == folder || allowed.value(folder).contains(used))
                continue;
            // The three texts go in with one arg call, so a "%" in an include name is not taken
            // for a place to fill.
            out << QStringLiteral("src/%1:%2: includes \"%3\": folder %4 may not use %5")
                       .arg(s.path)
                       .arg(inc.line)
                       .arg(inc.name, folder.isEmpty() ? QStringLiteral("src") : folder,
                            used.isEmpty() ? QStringLiteral("src") : used);
        }
    }
    return out;
}

// Every include of a core file that brings in the UI: a Qt Gui/Widgets header or a file of the
// UI library.
QStringList coreViolations(const QList<Source> &sources, const QSet<QString> &coreFiles,
                           const QSet<QString> &uiFiles, const QSet<QString> &uiNames)
{
    QSet<QString> paths;
    for (const Source &s : sources)
        paths.insert(s.path);
    QStringList out;
    for (const Source &s : sources) {
        // Only core files are looked at; the files of the UI library may include widgets freely.
        if (!coreFiles.contains(s.path))
            continue;
        for (const Include &inc : includesOf(s.text)) {
            // Resolved first so that a file of the tree is judged by its library. The Qt names are
            // tried only for includes that are not ours, and a file of ours that shares a Qt
            // header's name is not mistaken for it.
            const QString target = resolve(s.path, inc.name, paths);
            QString why;
            if (!target.isEmpty() && uiFiles.contains(target))
                why = QStringLiteral("a file of the UI library");
            else if (target.isEmpty() && isUiQtHeader(inc.name, uiNames))
                why = QStringLiteral("a Qt Gui/Widgets header");
            if (why.isEmpty())
                continue;
            const QString spelled = inc.angled ? QLatin1Char('<') + inc.name + QLatin1Char('>')
                                               : QLatin1Char('"') + inc.name + QLatin1Char('"');
            out << QStringLiteral("src/%1:%2: includes %3, %4, in a file of the core library")
                       .arg(s.path)
                       .arg(inc.line)
                       .arg(spelled, why);
        }
    }
    return out;
}

QList<Source> treeSources()
{
    QList<Source> out;
    const QString src = SourceRoot + QStringLiteral("/src");
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        out << Source{QDir(src).relativeFilePath(file), readText(file)};
    }
    // The iterator promises no order; sorting gives the same messages in the same order on each
    // run.
    std::sort(out.begin(), out.end(),
              [](const Source &a, const Source &b) { return a.path < b.path; });
    return out;
}

// The sources of the libraries, as the build lists them ("core <path>" / "ui <path>").
void readLibraries(QSet<QString> &core, QSet<QString> &ui)
{
    const QDir src(SourceRoot + QStringLiteral("/src"));
    const QStringList lines = readText(QStringLiteral(ROSTAVO_LIBRARIES_FILE)).split('\n');
    for (const QString &line : lines) {
        // Splits at the first blank only, so a path may contain blanks itself. Lines without one,
        // such as the empty piece after the last line break, are passed over.
        const int space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        // Brings the path into the form of Source::path, or the sets could not be compared with
        // the tree. A first word other than "core" counts as "ui".
        const QString path = src.relativeFilePath(line.mid(space + 1));
        (line.left(space) == QLatin1String("core") ? core : ui).insert(path);
    }
}

// A code map of the usual shape for the table tests below.
const char *const SampleReadme = R"(# Sample

## Code map

| Folder | Holds | May use |
|---|---|---|
| `src/common/` | helpers | |
| `src/data/engine/` | the engine | `common` |
| `src/data/` | the data module | `data/engine` |
| `src/rules/` | rules | `data` |
| `src/window/` | a window | `rules`, `common/ui` |
| `src/common/ui/` | widgets | `common` |
)";

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // The tree as it is.
    void codeMapNamesEveryFolder();
    void includesFollowTheCodeMap();
    void coreLibraryIncludesNoUi();

    // The checks themselves, on small made-up trees.
    void layerRules_data();
    void layerRules();
    void uiHeadersInCoreFiles_data();
    void uiHeadersInCoreFiles();
    void codeMapFaults_data();
    void codeMapFaults();

private:
    // These members are filled once in initTestCase and only read after that, so the order of the
    // tests does not matter.
    CodeMap m_map;
    QList<Source> m_sources;
    // Core and UI paths are relative to src/, like Source::path.
    QSet<QString> m_core;
    QSet<QString> m_ui;
    QSet<QString> m_uiNames;
};

void TestLayers::initTestCase()
{
    m_map = readCodeMap(readText(SourceRoot + QStringLiteral("/README.md")));
    m_sources = treeSources();
    readLibraries(m_core, m_ui);
    m_uiNames = uiHeaderNames(QStringLiteral(ROSTAVO_QT_HEADERS));
    // The checks from here on guard against empty input. With no sources, header names or library
    // files, the tests of the tree would find nothing wrong and pass.
    QVERIFY(!m_sources.isEmpty());
    QVERIFY2(m_uiNames.contains(QStringLiteral("QWidget")), ROSTAVO_QT_HEADERS);
    QVERIFY(m_core.contains(QStringLiteral("common/Prompter.cpp")));
    QVERIFY(m_ui.contains(QStringLiteral("common/ui/MessageBoxPrompter.cpp")));
}

void TestLayers::codeMapNamesEveryFolder()
{
    // A copy, so that the missing rows can be added to the map's own faults and all of them shown
    // together.
    QStringList problems = m_map.problems;
    QSet<QString> folders;
    for (const Source &s : std::as_const(m_sources))
        folders.insert(folderOf(s.path));
    for (const QString &folder : std::as_const(folders)) {
        if (!m_map.mayUse.contains(folder))
            problems << QStringLiteral("src/%1/ holds sources but has no row in the README's code "
                                       "map")
                            .arg(folder);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestLayers::includesFollowTheCodeMap()
{
    const QStringList v = layerViolations(m_map, m_sources);
    QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
}

void TestLayers::coreLibraryIncludesNoUi()
{
    const QStringList v = coreViolations(m_sources, m_core, m_ui, m_uiNames);
    QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
}

void TestLayers::layerRules_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    // The complete output of the check, so an extra message fails a row just as a missing one
    // does.
    QTest::addColumn<QString>("expected"); // the violation, or empty

    QTest::newRow("down one floor") << "data/fDM.cpp"
                                    << "#include \"data/engine/Database.h\"\n"
                                    << "";
    // window lists neither common nor a folder that is common's parent; the include is allowed
    // through the chain of uses.
    QTest::newRow("down through floors") << "window/fMain.cpp"
                                         << "\n#include \"common/Clock.h\""
                                         << "";
    QTest::newRow("own folder, beside") << "data/fDM.cpp"
                                        << "#include \"Schema.h\""
                                        << "";
    QTest::newRow("up one floor")
        << "data/engine/Database.cpp"
        << "// the schema\n#include \"data/Schema.h\"\n"
        << "src/data/engine/Database.cpp:2: includes \"data/Schema.h\": folder data/engine may "
           "not use data";
    // rules reaches data, data/engine and common. common/ui is a folder of its own, not covered by
    // a right to use common.
    QTest::newRow("sideways into widgets")
        << "rules/Rule.cpp"
        << "#include <QString>\n\n#include \"common/ui/Box.h\""
        << "src/rules/Rule.cpp:3: includes \"common/ui/Box.h\": folder rules may not use "
           "common/ui";
    // The message keeps the spelling of the source although the check works on the resolved path.
    QTest::newRow("up, relative spelling")
        << "data/engine/Database.cpp"
        << "#  include \"../Schema.h\""
        << "src/data/engine/Database.cpp:1: includes \"../Schema.h\": folder data/engine may not "
           "use data";
    QTest::newRow("commented out") << "common/Clock.cpp"
                                   << "// #include \"data/fDM.h\"\n/*\n#include \"data/fDM.h\"\n*/"
                                   << "";
    QTest::newRow("not ours") << "common/Clock.cpp"
                              << "#include \"Clock.moc\""
                              << "";
}

void TestLayers::layerRules()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const CodeMap map = readCodeMap(QString::fromUtf8(SampleReadme));
    QVERIFY2(map.problems.isEmpty(), qPrintable(map.problems.join('\n')));
    QList<Source> tree{{QStringLiteral("common/Clock.h"), {}},
                       {QStringLiteral("common/ui/Box.h"), {}},
                       {QStringLiteral("data/engine/Database.h"), {}},
                       {QStringLiteral("data/Schema.h"), {}},
                       {QStringLiteral("data/fDM.h"), {}}};
    // The file under test joins the tree as well. The others have no text, so each violation must
    // come from it.
    tree.prepend({file, text});
    QCOMPARE(layerViolations(map, tree).join(QLatin1Char('\n')), expected);
}

void TestLayers::uiHeadersInCoreFiles_data()
{
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("core");
    QTest::addColumn<bool>("refused");

    QTest::newRow("class header") << "<QWidget>" << true << true;
    QTest::newRow("module path") << "<QtWidgets/QWidget>" << true << true;
    QTest::newRow("module header") << "<QtGui>" << true << true;
    QTest::newRow("lower-case file") << "<QtGui/qcolor.h>" << true << true;
    QTest::newRow("quoted") << "\"QtWidgets/QMessageBox\"" << true << true;
    QTest::newRow("printing") << "<QPrinter>" << true << true;
    QTest::newRow("bare lower-case") << "<qpainter.h>" << true << true;
    QTest::newRow("ours, from the UI library") << "\"common/ui/Box.h\"" << true << true;
    QTest::newRow("core header") << "<QString>" << true << false;
    QTest::newRow("core module path") << "<QtCore/QTimer>" << true << false;
    QTest::newRow("sql") << "<QSqlQuery>" << true << false;
    QTest::newRow("ours, core") << "\"common/Clock.h\"" << true << false;
    // The same include as in "module path", allowed because the file is not in the core set.
    QTest::newRow("widgets in a UI file") << "<QtWidgets/QWidget>" << false << false;
}

void TestLayers::uiHeadersInCoreFiles()
{
    QFETCH(QString, include);
    QFETCH(bool, core);
    QFETCH(bool, refused);
    const QList<Source> tree{{QStringLiteral("common/Thing.cpp"),
                              QStringLiteral("#include \"common/Clock.h\"\n#include ") + include},
                             {QStringLiteral("common/Clock.h"), {}},
                             {QStringLiteral("common/ui/Box.h"), {}}};
    QSet<QString> coreFiles{QStringLiteral("common/Clock.h")};
    if (core)
        coreFiles.insert(QStringLiteral("common/Thing.cpp"));
    const QStringList v =
        coreViolations(tree, coreFiles, {QStringLiteral("common/ui/Box.h")}, m_uiNames);
    QCOMPARE(v.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(
            v.first().startsWith(QStringLiteral("src/common/Thing.cpp:2: includes ") + include),
            qPrintable(v.first()));
}

void TestLayers::codeMapFaults_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("problem");

    QTest::newRow("unknown folder used") << "| `src/a/` | A | `b` |\n"
                                         << "code map: a may use b, which has no row";
    QTest::newRow("row twice") << "| `src/a/` | A | |\n| `src/a/` | A again | |\n"
                               << "README.md:8: a code map row needs a folder of its own";
    QTest::newRow("circle")
        << "| `src/a/` | A | `b` |\n| `src/b/` | B | `c` |\n| `src/c/` | C | `a` |\n"
        << "code map: b may use itself through other folders (a circle)";
    QTest::newRow("no rows") << ""
                             << "README.md: the code map has no rows";
}

void TestLayers::codeMapFaults()
{
    QFETCH(QString, rows);
    QFETCH(QString, problem);
    const CodeMap map = readCodeMap(
        QStringLiteral("# T\n\n## Code map\n\n| Folder | Holds | May use |\n|---|---|---|\n") +
        rows);
    // Looks for one message among possibly several: the circle row also yields messages for a and
    // c.
    QVERIFY2(map.problems.contains(problem), qPrintable(map.problems.join('\n')));
}

// Gives the tests a QCoreApplication, enough for code that uses files and text but no windows.
QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
