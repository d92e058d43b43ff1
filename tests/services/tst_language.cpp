// The window translator over real windows and real language files, and the About box in the
// language the user's settings file names.
#include "settings/Config.h"
#include "support/About.h"
#include "support/Lang.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"
#include "support/logic/LangCore.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window with one control of each kind a translator meets.
class SampleWindow : public QDialog
{
public:
    // The object names are the ones used in the keys of translate_data(), and the texts are what
    // its "nothing changes" rows expect. Changing either means changing the rows too.
    SampleWindow()
    {
        setObjectName(QStringLiteral("frmSample"));
        setWindowTitle(QStringLiteral("Sample"));
        auto *column = new QVBoxLayout(this);
        // Adding to the layout makes the window the parent, so the window deletes the controls.
        // The result is a plain QWidget, hence the casts where a method of the real class is
        // needed.
        const auto add = [this, column](QWidget *w, const char *name) {
            w->setObjectName(QLatin1String(name));
            column->addWidget(w);
            return w;
        };
        add(new QLabel(QStringLiteral("Name:")), "lblName");
        add(new QPushButton(QStringLiteral("&Go")), "btnGo")->setToolTip(QStringLiteral("Go on"));
        auto *days = static_cast<QComboBox *>(add(new QComboBox, "cboDays"));
        days->addItems({QStringLiteral("Monday"), QStringLiteral("Tuesday")});
        static_cast<QListWidget *>(add(new QListWidget, "lboxDays"))->addItem(QStringLiteral("Su"));
        auto *group =
            static_cast<QGroupBox *>(add(new QGroupBox(QStringLiteral("Kind")), "rgKind"));
        auto *inGroup = new QVBoxLayout(group);
        // Two buttons exactly: the rows with three items and with one item then need more and
        // fewer buttons than there are.
        for (const char *text : {"All", "One"})
            inGroup->addWidget(new QRadioButton(QLatin1String(text), group));
        add(new QLineEdit, "edtCode");
        // A label two levels down, inside a panel.
        auto *panel = add(new QWidget, "Panel1");
        auto *inPanel = new QVBoxLayout(panel);
        auto *deep = new QLabel(QStringLiteral("Deep"), panel);
        deep->setObjectName(QStringLiteral("lblDeep"));
        inPanel->addWidget(deep);
        // The menu and its action belong to no layout. With the window as parent they can still be
        // found by name.
        auto *file = new QMenu(QStringLiteral("&File"), this);
        file->setObjectName(QStringLiteral("File1"));
        auto *close = new QAction(QStringLiteral("&Close"), this);
        close->setObjectName(QStringLiteral("Close1"));
        file->addAction(close);
        // The row with an unusable width expects this 200 to remain.
        resize(200, 300);
    }
};

// What a row looks at: a property of a control, or "items" (list entries, or the texts of a
// group's shown radio buttons).
QVariant look(QObject *window, const QString &name, const QString &what)
{
    // findChild() looks only at descendants, so the window itself has to be compared first.
    QObject *o = window->objectName() == name ? window : window->findChild<QObject *>(name);
    // The marker names the control, so a failed comparison says what was missing and does not just
    // show an empty value.
    if (!o)
        return QStringLiteral("<missing %1>").arg(name);
    if (what != QLatin1String("items"))
        return o->property(what.toLatin1());
    // Only one of the three casts below can succeed. For a control of another kind the list stays
    // empty.
    QStringList items;
    if (auto *box = qobject_cast<QComboBox *>(o))
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
    if (auto *list = qobject_cast<QListWidget *>(o))
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    // isHidden() is true only for buttons hidden on purpose. isVisible() would be false for all of
    // them here, since the window is never shown. Surplus buttons that the translator hides are
    // left out this way.
    if (auto *group = qobject_cast<QGroupBox *>(o))
        for (QRadioButton *b : group->findChildren<QRadioButton *>())
            if (!b->isHidden())
                items << b->text();
    return items;
}

// Takes the addresses the program hands to the system, as the system's handlers would.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // In the order received, so an address opened twice would appear twice.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object system, so it must stay a slot
    // that takes one QUrl. Renaming it means changing the string passed to setUrlHandler().
    void open(const QUrl &url) { urls << url; }
};

// The folder is fixed when the tests are built. The closing slash lets callers append a file name
// directly.
QString translationsDir()
{
    return QStringLiteral(ROSTAVO_TRANSLATIONS_DIR) + QLatin1Char('/');
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void separatorSetting_data();
    void separatorSetting();
    void listValues_data();
    void listValues();
    void translate_data();
    void translate();
    void codePages_data();
    void codePages();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void notificationsAndOnTranslate();
    void ownWindowBeforeAnother();
    void shippedGermanFile();
    void reportsWindowKeysFindTheirWindow();
    void aboutBoxLanguage_data();
    void aboutBoxLanguage();
    void aboutBoxWebAddress();

private:
    // A language file in the scratch folder holding these lines under "Translations".
    QString writeLanguageFile(const QByteArray &lines);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<SampleWindow> m_window;
};

// Runs before each data row, so a translated window or a leftover file cannot influence the next
// row.
void TestLanguage::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_window = std::make_unique<SampleWindow>();
}

void TestLanguage::cleanup()
{
    // The window goes now, while the folder stays until the next init() replaces it.
    m_window.reset();
    // aboutBoxLanguage() changes the default locale. Restoring it here works even when one of its
    // checks fails and returns early.
    QLocale::setDefault(QLocale::c());
}

// The lines are put between a comment and a second section, so the reader must skip the one and
// stop at the other. The bytes are expected in UTF-8. A second call overwrites the first file.
QString TestLanguage::writeLanguageFile(const QByteArray &lines)
{
    const QString path = m_folder->file(QStringLiteral("test.lng"));
    // QVERIFY cannot be used in a function that returns a value, so a failed write ends the run
    // with qFatal().
    if (!TestFolder::writeFile(path, "; a comment\n[Translations]\n" + lines + "\n[Other]\nX=1\n"))
        qFatal("cannot write the language file");
    return path;
}

// Text with nothing but blanks turns into a comma. Other text is kept exactly, including blanks
// around it, as " | " shows.
void TestLanguage::separatorSetting_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("stored");
    QTest::newRow("semicolon") << ";"
                               << ";";
    QTest::newRow("longer text") << " | "
                                 << " | ";
    QTest::newRow("empty text") << ""
                                << ",";
    QTest::newRow("blanks") << " \t "
                            << ",";
}

void TestLanguage::separatorSetting()
{
    QFETCH(QString, set);
    QFETCH(QString, stored);
    TLanguage language;
    QCOMPARE(language.Separator(), QString()); // never set
    language.SetSeparator(set);
    QCOMPARE(language.Separator(), stored);
}

void TestLanguage::listValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("items");
    // The empty piece between two separators is an entry of its own, but the nothing after the
    // last separator is not: five pieces in the text give four items.
    QTest::newRow("empty piece kept, trailing separator adds nothing")
        << "Mon;Tue;;Wed;"
        << ";" << QStringList{"Mon", "Tue", "", "Wed"};
    // Blanks around a piece are trimmed, and the last piece counts without a closing separator.
    QTest::newRow("last piece without separator") << " Mon ; Tue;Wed "
                                                  << ";" << QStringList{"Mon", "Tue", "Wed"};
    // Trimming comes before the test for an empty last piece, so three blanks at the end add no
    // item.
    QTest::newRow("blank last piece dropped") << "a;b;   "
                                              << ";" << QStringList{"a", "b"};
    // The piece before the separator is empty but closed by it, so one empty item remains.
    QTest::newRow("separator alone") << ";"
                                     << ";" << QStringList{""};
    QTest::newRow("separator of two characters") << "a||b||c"
                                                 << "||" << QStringList{"a", "b", "c"};
    // An empty separator must not split between characters: the whole value is one item.
    QTest::newRow("no separator: one item") << "a;b"
                                            << "" << QStringList{"a;b"};
}

void TestLanguage::listValues()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(QStringList, items);
    QCOMPARE(LangCore::SplitListValue(value, separator), items);
}

// A key reads window, control, property. "control" and "what" say where to look afterwards, which
// need not be the control the key names: rows that must change nothing look at one that has to
// keep its first text.
void TestLanguage::translate_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariant>("expected");

    // The expected value is a QVariant because rows compare texts, numbers and lists in the same
    // column.
    const auto row = [](const char *name, const char *key, const QString &value,
                        const char *control, const char *what, const QVariant &expected) {
        QTest::newRow(name) << QString::fromUtf8(key) << value << QString::fromLatin1(control)
                            << QString::fromLatin1(what) << expected;
    };
    // "Caption" has no single Qt counterpart. The rows expect windowTitle for a window, text for a
    // label, button or action, and title for a menu or group box.
    row("window caption is its title", "frmSample.Caption", "Beispiel", "frmSample", "windowTitle",
        "Beispiel");
    row("names in any letter case", "FRMSAMPLE.lblname.CAPTION", "Name (de):", "lblName", "text",
        "Name (de):");
    row("a control inside a panel", "frmSample.lblDeep.Caption", "Tief", "lblDeep", "text", "Tief");
    // A key may name the panel on the way or leave it out, as in the row before. Both reach the
    // same label.
    row("two levels named", "frmSample.Panel1.lblDeep.Caption", "Tiefer", "lblDeep", "text",
        "Tiefer");
    row("button caption", "frmSample.btnGo.Caption", "&Los", "btnGo", "text", "&Los");
    row("hint is the tool tip", "frmSample.btnGo.Hint", "Weiter", "btnGo", "toolTip", "Weiter");
    row("menu caption is its title", "frmSample.File1.Caption", "&Datei", "File1", "title",
        "&Datei");
    row("menu item caption", "frmSample.Close1.Caption", QStringLiteral("&Schließen"), "Close1",
        "text", QStringLiteral("&Schließen"));
    row("group box caption", "frmSample.rgKind.Caption", "Art", "rgKind", "title", "Art");
    row("combo items with an empty piece", "frmSample.cboDays.Items", "Mon;Tue;;Wed;", "cboDays",
        "items", QStringList{"Mon", "Tue", "", "Wed"});
    row("list items", "frmSample.lboxDays.Items", "So;Mo;Di", "lboxDays", "items",
        QStringList{"So", "Mo", "Di"});
    // Three items for two radio buttons: a third one must be added.
    row("radio group: more items than buttons", "frmSample.rgKind.Items", "Alle;Einer;Keiner",
        "rgKind", "items", QStringList{"Alle", "Einer", "Keiner"});
    // One item for two buttons: the second must no longer be shown, and look() then lists just the
    // first.
    row("radio group: fewer items than buttons", "frmSample.rgKind.Items", "Alle", "rgKind",
        "items", QStringList{"Alle"});
    row("integer property", "frmSample.edtCode.MaxLength", "12", "edtCode", "maxLength", 12);
    // A leading dollar sign marks hexadecimal, so "$10" is 16.
    row("integer in hexadecimal", "frmSample.edtCode.MaxLength", "$10", "edtCode", "maxLength", 16);
    // 32767 is the default maximum length of a QLineEdit. It must stay when the value is no
    // number, rather than become 0.
    row("integer property, no number", "frmSample.edtCode.MaxLength", "twelve", "edtCode",
        "maxLength", 32767);
    row("width", "frmSample.Width", "320", "frmSample", "width", 320);
    row("width, no number", "frmSample.Width", "wide", "frmSample", "width", 200);
    // Names without a special meaning go to the Qt property of that name, whatever the case of the
    // first letter.
    row("any Qt text property", "frmSample.edtCode.PlaceholderText", "Kennung", "edtCode",
        "placeholderText", "Kennung");
    row("unknown control", "frmSample.lblMissing.Caption", "x", "lblName", "text", "Name:");
    row("unknown property", "frmSample.lblName.Colour", "red", "lblName", "text", "Name:");
    // An empty translation counts as none, so the old text stays and the label does not go blank.
    row("empty value", "frmSample.lblName.Caption", "", "lblName", "text", "Name:");
    row("another window's key", "frmOther.lblName.Caption", "x", "lblName", "text", "Name:");
    row("key without a window", "Caption", "x", "frmSample", "windowTitle", "Sample");
}

void TestLanguage::translate()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(QVariant, expected);
    // The translator gets one key, and the file holds just that key, so a change in the window can
    // come from nothing else.
    TLanguage *language = AttachTranslator(m_window.get(), {key}, QStringLiteral(";"));
    language->LanguageFile = writeLanguageFile(key.toUtf8() + '=' + value.toUtf8());
    language->Translate();
    QCOMPARE(look(m_window.get(), control, what), expected);
}

void TestLanguage::codePages_data()
{
    // The bytes of a file, and the caption its "frmSample.Caption" gives.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("caption");
    const QByteArray key = "[Translations]\nfrmSample.Caption=";
    QTest::newRow("UTF-8") << key + "\xC3\x9C"
                                    "ber"
                           << QStringLiteral("Über");
    QTest::newRow("UTF-8 with its mark")
        << "\xEF\xBB\xBF" + key + "Gr\xC3\xBC\xC3\x9F" << QStringLiteral("Grüß");
    QTest::newRow("no header: Windows-1252") << key + "\xDC"
                                                      "ber \x80 \x93x\x94"
                                             << QStringLiteral("Über € “x”");
    QTest::newRow("code page by number")
        << "[Language]\nCodePage=1251\n\n" + key + "\xCE\xF2\xF7\xE5\xF2"
        << QStringLiteral("Отчет");
    QTest::newRow("code page by name, after the translations")
        << key + "\x8A\xE9"
                 "f\n[language]\ncodepage = windows-1250\n"
        << QStringLiteral("Šéf");
    QTest::newRow("ISO name") << "[Language]\nCodePage=ISO-8859-7\n" + key + "\xC1\xE8\xDE\xED\xE1"
                              << QStringLiteral("Αθήνα");
    QTest::newRow("an old DOS code page") << "[Language]\nCodePage=850\n" + key +
                                                 "\x9A"
                                                 "bersicht"
                                          << QStringLiteral("Übersicht");
    QTest::newRow("unknown code page: Windows-1252")
        << "[Language]\nCodePage=klingon\n" + key + "\xC4rger" << QStringLiteral("Ärger");
    QTest::newRow("UTF-8 named, but not UTF-8")
        << "[Language]\nCodePage=65001\n" + key + "\xE9t\xE9" << QStringLiteral("été");
    // A header naming an encoding of two or four bytes a character, or one the bytes are not
    // written in, would turn the file into other letters or replacement characters.
    QTest::newRow("UTF-16 named") << "[Language]\nCodePage=UTF-16\n" + key + "\xE9t\xE9"
                                  << QStringLiteral("été");
    QTest::newRow("Windows' number of UTF-16")
        << "[Language]\nCodePage=1200\n" + key + "\xC4rger" << QStringLiteral("Ärger");
    QTest::newRow("UTF-32 named") << "[Language]\nCodePage=utf-32\n" + key + "\xC4rger"
                                  << QStringLiteral("Ärger");
    QTest::newRow("ASCII named, but not ASCII")
        << "[Language]\nCodePage=US-ASCII\n" + key + "\xC4rger" << QStringLiteral("Ärger");
    QTest::newRow("Shift_JIS named, but not Shift_JIS")
        << "[Language]\nCodePage=932\n" + key + "\x81\xFF\xC4rger"
        << QString::fromUtf8("\xC2\x81\xC3\xBF\xC3\x84rger");
    QTest::newRow("Shift_JIS named and written")
        << "[Language]\nCodePage=Shift_JIS\n" + key + "\x93\xFA\x96\x7B"
        << QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC");
}

void TestLanguage::codePages()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, caption);
    const QString path = m_folder->file(QStringLiteral("old.lng"));
    QVERIFY(TestFolder::writeFile(path, file + "\n"));
    QCOMPARE(LangCore::LanguageFile(path).translation(QStringLiteral("frmSample.Caption")),
             caption);
    QVERIFY(!LangCore::DecodeLanguageFile(file).contains(QChar::ReplacementCharacter));
    TLanguage *language =
        AttachTranslator(m_window.get(), {QStringLiteral("frmSample.Caption")}, QString());
    language->LanguageFile = path;
    language->Translate();
    QCOMPARE(m_window->windowTitle(), caption);
}

// Four ways to have no translations: no path, a path to nothing, a path to a folder and a file
// without the right section.
void TestLanguage::unreadableFileChangesNothing_data()
{
    QTest::addColumn<QString>("file"); // in the scratch folder; "" for none
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file named") << "" << QByteArray();
    QTest::newRow("missing file") << "gone.lng" << QByteArray();
    QTest::newRow("a folder") << "folder.lng" << QByteArray();
    QTest::newRow("no Translations section")
        << "other.lng" << QByteArray("[Other]\nfrmSample.Caption=x\n");
}

void TestLanguage::unreadableFileChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QString path;
    if (!file.isEmpty()) {
        // Only a row with content gets a file. For "gone.lng" the path is set but nothing is
        // created there.
        path = m_folder->file(file);
        if (file == QLatin1String("folder.lng"))
            path = m_folder->makeDir(file);
        else if (!content.isEmpty())
            QVERIFY(TestFolder::writeFile(path, content));
    }
    const QStringList keys{"frmSample.Caption", "frmSample.lblName.Caption", "frmSample.btnGo.Hint",
                           "frmSample.cboDays.Items", "frmSample.edtCode.MaxLength"};
    // Reads back one property for each of the keys above. A key added there needs an entry here
    // too.
    const auto snapshot = [this]() {
        return QVariantList{
            look(m_window.get(), "frmSample", "windowTitle"),
            look(m_window.get(), "lblName", "text"), look(m_window.get(), "btnGo", "toolTip"),
            look(m_window.get(), "cboDays", "items"), look(m_window.get(), "edtCode", "maxLength")};
    };
    const QVariantList before = snapshot();
    TLanguage *language = AttachTranslator(m_window.get(), keys, QStringLiteral(";"));
    language->LanguageFile = path;
    int notified = 0;
    language->OnAfterTranslation = [&notified](TLanguage *) { ++notified; };
    language->Translate();
    QCOMPARE(snapshot(), before);
    // Translation that finds nothing still counts as done, so the closing notification has to come
    // exactly once.
    QCOMPARE(notified, 1);
}

void TestLanguage::notificationsAndOnTranslate()
{
    // The blank entry must be passed over without a call. The handler is expected to run for the
    // other keys in the order listed here.
    TLanguage *language = AttachTranslator(
        m_window.get(),
        {"frmSample.lblName.Caption", "  ", "frmSample.cboDays.Items", "frmSample.btnGo.Hint"},
        QStringLiteral(";"));
    language->LanguageFile = writeLanguageFile("frmSample.lblName.Caption=Name\n"
                                               "frmSample.cboDays.Items=Mo;Di\n"
                                               "frmSample.btnGo.Hint=Weiter\n");
    QStringList calls;
    // A failed QCOMPARE in here leaves only this lambda, so "before" would then be missing from
    // the calls as well.
    language->OnBeforeTranslation = [&calls, language](TLanguage *sender) {
        QCOMPARE(sender, language);
        calls << QStringLiteral("before");
    };
    language->OnAfterTranslation = [&calls](TLanguage *) { calls << QStringLiteral("after"); };
    // newValue is a reference: what the handler leaves in it is what the control receives. The
    // call is recorded before the change, so the log holds the text from the file.
    language->OnTranslate = [&calls](TLanguage *, QObject *component, const QString &property,
                                     const QString &oldValue, QString &newValue) {
        calls << component->objectName() + QLatin1Char('.') + property + QLatin1Char(':') +
                     oldValue + QStringLiteral("->") + newValue;
        if (property == QLatin1String("Hint"))
            newValue = QStringLiteral("Changed by the handler");
    };
    language->Translate();
    // The list's current value is no text: the handler sees it empty.
    QCOMPARE(calls, (QStringList{"before", "lblName.Caption:Name:->Name", "cboDays.Items:->Mo;Di",
                                 "btnGo.Hint:Go on->Weiter", "after"}));
    QCOMPARE(m_window->findChild<QPushButton *>("btnGo")->toolTip(),
             QStringLiteral("Changed by the handler"));
}

void TestLanguage::ownWindowBeforeAnother()
{
    // Two windows of one kind: each translator finds its own.
    SampleWindow second;
    // Both windows are named frmSample, so the key fits either. Only the one handed to
    // AttachTranslator() may change, although m_window was created earlier.
    TLanguage *language =
        AttachTranslator(&second, {QStringLiteral("frmSample.Caption")}, QStringLiteral(";"));
    language->LanguageFile = writeLanguageFile("frmSample.Caption=Zweites");
    language->Translate();
    QCOMPARE(second.windowTitle(), QStringLiteral("Zweites"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Sample"));
}

void TestLanguage::shippedGermanFile()
{
    const LangCore::LanguageFile german(translationsDir() + QStringLiteral("de.lng"));
    // The known keys are checked in both directions, but not equally. A key in the file that no
    // window uses is an error, which catches misspellings, and the About box must be translated in
    // full. The reports window may have gaps.
    const QStringList known = LangCore::AboutBoxKeys() + LangCore::ReportsWindowKeys();
    QVERIFY(!german.keys().isEmpty());
    for (const QString &key : german.keys())
        QVERIFY2(known.contains(key), qPrintable(QStringLiteral("unknown key ") + key));
    for (const QString &key : LangCore::AboutBoxKeys())
        QVERIFY2(!german.translation(key).isEmpty(), qPrintable(key));
    // The report chooser lists the templates found; a translation would replace them.
    QVERIFY(german.translation(QStringLiteral("frmReports.rgReport.Items")).isEmpty());
    // The capital umlaut also shows that the file is read in the right encoding.
    QCOMPARE(german.translation(QStringLiteral("AboutBox.Caption")),
             QStringLiteral("Über Rostavo"));
}

void TestLanguage::reportsWindowKeysFindTheirWindow()
{
    // A stand-in for the reports window, with the names its translator lists.
    QDialog reports;
    reports.setObjectName(QStringLiteral("frmReports"));
    auto *preview = new QPushButton(QStringLiteral("Pre&view"), &reports);
    preview->setObjectName(QStringLiteral("btnOK"));
    auto *close = new QAction(QStringLiteral("&Close"), &reports);
    close->setObjectName(QStringLiteral("Close1"));
    // An empty separator given here stays empty, as the next line checks, whereas SetSeparator()
    // would turn it into a comma.
    TLanguage *language = AttachTranslator(&reports, LangCore::ReportsWindowKeys(), QString());
    QCOMPARE(language->Separator(), QString());
    language->LanguageFile = translationsDir() + QStringLiteral("de.lng");
    language->Translate();
    QCOMPARE(reports.windowTitle(), QStringLiteral("Zeiterfassung"));
    QCOMPARE(preview->text(), QStringLiteral("&Vorschau"));
    QCOMPARE(preview->toolTip(), QStringLiteral("Ausgewählten Bericht in der Vorschau zeigen"));
    QCOMPARE(close->text(), QStringLiteral("&Schließen"));
}

// Expected texts of the About box for a user's settings file and a number format. The two vary
// independently: the language changes the caption and label, the locale only the version number.
void TestLanguage::aboutBoxLanguage_data()
{
    QTest::addColumn<QByteArray>("userSettings");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("version");

    const QString english = QStringLiteral("About Rostavo");
    const QString german = QStringLiteral("Über Rostavo");
    const QString englishLabel = QStringLiteral("Employee scheduling for small businesses");
    const QString germanLabel = QStringLiteral("Dienstplanung für kleine Betriebe");
    QTest::newRow("German") << QByteArray("[Defaults]\nLanguage=de\n") << "C" << german
                            << germanLabel << "Version 2.00";
    // Under "de_DE" the version has a decimal comma, 2,00, while the row above has German texts
    // with a decimal point.
    QTest::newRow("German with German numbers")
        << QByteArray("[Defaults]\nLanguage=de\n") << "de_DE" << german << germanLabel
        << "Version 2,00";
    // The program folder does hold an English.lng with another caption. Its text would appear if
    // English were treated as a file name.
    QTest::newRow("English: no file read, even one named so")
        << QByteArray("[Defaults]\nLanguage=English\n") << "C" << english << englishLabel
        << "Version 2.00";
    // Without a setting the language is empty and the file name is just the extension. That file
    // has only a caption, so the label keeps its English text.
    QTest::newRow("no setting: the file \".lng\"") << QByteArray() << "C"
                                                   << "Unnamed" << englishLabel << "Version 2.00";
    QTest::newRow("a language without a file") << QByteArray("[Defaults]\nLanguage=fr\n") << "C"
                                               << english << englishLabel << "Version 2.00";
    // A German file really exists at that place, so English texts show that the name was refused
    // and not merely that no file was found.
    QTest::newRow("a name reaching into another folder")
        << QByteArray("[Defaults]\nLanguage=../shelf/de\n") << "C" << english << englishLabel
        << "Version 2.00";
}

void TestLanguage::aboutBoxLanguage()
{
    QFETCH(QByteArray, userSettings);
    QFETCH(QString, locale);
    QFETCH(QString, caption);
    QFETCH(QString, label1);
    QFETCH(QString, version);
    // Set before the box is created, because the version text is formatted with the default
    // locale. cleanup() puts it back.
    QLocale::setDefault(QLocale(locale));
    // The program folder holds the shipped German file and two others a user might leave there.
    const QString program = m_folder->makeDir(QStringLiteral("program"));
    QVERIFY(QFile::copy(translationsDir() + QStringLiteral("de.lng"),
                        program + QStringLiteral("de.lng")));
    QVERIFY(TestFolder::writeFile(program + QStringLiteral("English.lng"),
                                  "[Translations]\nAboutBox.Caption=Never read\n"));
    QVERIFY(TestFolder::writeFile(program + QStringLiteral(".lng"),
                                  "[Translations]\nAboutBox.Caption=Unnamed\n"));
    // Lies beside the program folder, so "../shelf/de" from there leads to a real file.
    const QString shelf = m_folder->makeDir(QStringLiteral("shelf"));
    QVERIFY(QFile::copy(translationsDir() + QStringLiteral("de.lng"),
                        shelf + QStringLiteral("de.lng")));
    const QString user = m_folder->makeDir(QStringLiteral("user"));
    // writeFile() is given a path inside this folder, so the folder is created first, even for the
    // row that has no settings.
    QVERIFY(QDir().mkpath(user + QStringLiteral("Orvanta")));
    // The row without settings gets no file at all, not an empty one.
    if (!userSettings.isEmpty())
        QVERIFY(TestFolder::writeFile(user + QStringLiteral("Orvanta/Rostavo.Ini"), userSettings));

    ScriptedPrompter prompter;
    TConfig config(&prompter, program, user);
    // The settings must be read before the box is created, since they name its language.
    config.Initialize();
    TAboutBox box(config, prompter);
    box.show();
    QCOMPARE(box.windowTitle(), caption);
    QCOMPARE(box.Label1->text(), label1);
    QCOMPARE(box.Version->text(), version);
    // The build text keeps its point even under "de_DE", unlike the version above it.
    QCOMPARE(box.lblBuild->text(), QStringLiteral("Build 2.002"));
    QCOMPARE(box.OKButton->text(), QStringLiteral("&OK"));
    // No answers were scripted, so a question or message during start-up counts as a failure.
    QVERIFY_PROMPTS(prompter);
}

void TestLanguage::aboutBoxWebAddress()
{
    // The shared settings name the maker's address; clicking it opens it without a question.
    ScriptedPrompter prompter;
    TConfig config(&prompter, m_folder->makeDir(QStringLiteral("program")),
                   m_folder->makeDir(QStringLiteral("user")));
    config.Initialize();
    // Set after Initialize(), so the settings it reads cannot replace it, and before the box is
    // created, which puts it into the label. The '&' and '<' are there to test the escaping.
    config.MakerWebAddress = QStringLiteral("https://maker.example/?a=1&b=<2>");
    TAboutBox box(config, prompter);
    // The label shows rich text. Unescaped, "<2>" would be taken for a tag and vanish from the
    // address.
    QVERIFY(box.lblWebAddress->text().contains(QStringLiteral("&lt;2&gt;")));
    QCOMPARE(box.lblWebAddress->cursor().shape(), Qt::PointingHandCursor);

    UrlRecorder recorder;
    // From here on https addresses go to the recorder, so no browser opens during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // Stands in for a click on the link: the label emits this signal with the link's address.
    Q_EMIT box.lblWebAddress->linkActivated(config.MakerWebAddress);
    // Removed before the comparison, because a failed QCOMPARE returns at once and would leave the
    // handler set for a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Exactly one address, and in its original form: the escaping in the label must not reach the
    // browser.
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(config.MakerWebAddress)});
    QVERIFY_PROMPTS(prompter);
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
