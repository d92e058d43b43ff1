#include "common/Clock.h"
#include "common/ui/FolderEdit.h"
#include "data/Schema.h"
#include "data/engine/Database.h"
#include "data/fDM.h"
#include "schedule_window/Splash.h"
#include "schedule_window/fDataMissing.h"
#include "settings/Config.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

namespace {

const QString NewFolderCaption = QStringLiteral("New data folder");

// Runs one statement on a database file outside the program's own connection.
void execOn(const QString &file, const QString &sql)
{
    // A connection name of its own keeps this statement away from the default connection and from
    // a repeated call's connection.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the database handle before removeDatabase() runs.
        // Qt warns that the connection is still in use if a handle outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase(name);
}

// A program start-up as far as the data folder goes: the settings with their user file and a data
// module whose folder prompt is the real dialog.
struct StartFixture
{
    // Members are destroyed in reverse order, so the data module goes first, then the settings it
    // was built on, then the clock and prompter it holds pointers to, and the folder last. Keep
    // this order when adding members.
    TestFolder folder;
    ScriptedPrompter prompter; // the data module's own messages: none expected
    FixedClock clock;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;
    // Set by the closeMainWindow hook; it stands in for the main window, which these tests do not
    // create.
    bool closed = false;

    // The settings are loaded before the data module is built on them. Both hooks capture this, so
    // the fixture must stay at its address while the data module lives. A test sets DataPath after
    // construction and before DataModuleCreate(), which is the call that may prompt.
    StartFixture()
    {
        config = std::make_unique<TConfig>(&prompter, folder.makeDir(QStringLiteral("program")),
                                           folder.makeDir(QStringLiteral("user")));
        config->Initialize();
        dm = std::make_unique<TDM>(*config, Ports{&prompter, &clock, nullptr});
        dm->askForDataFolder = [this](const QString &path) {
            return AskForDataFolder(path, prompter);
        };
        dm->closeMainWindow = [this]() { closed = true; };
    }
    // Reads the file anew on each call, so a test sees what was really saved and not just the
    // value held in memory.
    QByteArray userIni() const { return TestFolder::readFile(config->LocalIniPath); }
};

TfrmDataMissing *asPrompt(QWidget *w)
{
    // Gives null for any other window, after a warning that names the class found. Callers check
    // the result before touching a control; w itself must not be null.
    auto *dialog = qobject_cast<TfrmDataMissing *>(w);
    if (!dialog)
        qWarning("expected the data-folder prompt, got %s", w->metaObject()->className());
    return dialog;
}

} // namespace

// The controls are public members of the dialogs, so the slots below reach them by name. Renaming
// a control breaks these tests at compile time.
class TestStartupWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataMissingControls();
    void answer_data();
    void answer();
    void promptRepeatsUntilFolderHasTables();
    void cancelEndsAndStoresEditedPath();
    void newDataFolderIsUsable();
    void newDataFolderRefusals_data();
    void newDataFolderRefusals();
    void browseChoosesFolder();

    void splashWindow();
    void splashPicture();
};

void TestStartupWindows::dataMissingControls()
{
    ScriptedPrompter prompter; // no message expected
    TfrmDataMissing dialog(prompter);
    // The path goes into both the message and the edit field, which are compared separately below.
    dialog.setPath(QStringLiteral("/srv/rota/"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Data missing"));
    QVERIFY(dialog.lblMessage->wordWrap());
    QCOMPARE(dialog.lblMessage->text(),
             QStringLiteral("At least some data files are missing from /srv/rota/. Press cancel "
                            "and attempt re-installation or enter new data folder location."));
    QCOMPARE(dialog.diredtDataPath->text(), QStringLiteral("/srv/rota/"));
    QCOMPARE(dialog.diredtDataPath->toolTip(), QStringLiteral("Location of data folder"));
    QCOMPARE(dialog.diredtDataPath->dialogTitle(), QStringLiteral("Select Directory"));
    QVERIFY(dialog.diredtDataPath->browseAction());
    QCOMPARE(dialog.btnOK->toolTip(), QStringLiteral("Quit and Save Changes"));
    QVERIFY(dialog.btnOK->isDefault());
    QCOMPARE(dialog.btnCancel->toolTip(), QStringLiteral("Quit and Do Not Save Changes"));
    QVERIFY(!dialog.btnNewFolder->isDefault());

    // Centred on the screen, not on whatever owns it.
    QWidget owner;
    // The owner is small and sits in the corner, with its centre near 60,40. A dialog centred on
    // it would land far from the middle of the screen and fail the check below.
    owner.setGeometry(0, 0, 120, 80);
    TfrmDataMissing owned(prompter, &owner);
    owned.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owned));
    const QPoint screenCentre = owned.screen()->availableGeometry().center();
    // The distance is the sum of the horizontal and vertical offsets. Four pixels leave room for
    // rounding and for the window frame.
    QVERIFY2((owned.frameGeometry().center() - screenCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("centre %1,%2")
                            .arg(owned.frameGeometry().center().x())
                            .arg(owned.frameGeometry().center().y())));
}

void TestStartupWindows::answer_data()
{
    // The path column holds the cleaned form of what was typed: outer spaces removed and one
    // closing separator. It is expected after Cancel and Escape too, because the caller stores the
    // path in those cases as well.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press"); // "ok", "cancel", "escape"
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("path");
    QTest::newRow("ok adds separator") << "/srv/rota"
                                       << "ok" << true << "/srv/rota/";
    QTest::newRow("ok trims") << "  /srv/rota/  "
                              << "ok" << true << "/srv/rota/";
    QTest::newRow("cancel keeps edit") << " /home/x/new "
                                       << "cancel" << false << "/home/x/new/";
    QTest::newRow("escape is cancel") << "/a/b"
                                      << "escape" << false << "/a/b/";
    // Blank input must stay empty. Adding the separator after trimming would turn it into "/", the
    // root folder.
    QTest::newRow("empty stays empty") << "   "
                                       << "ok" << true << "";
}

void TestStartupWindows::answer()
{
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(bool, ok);
    QFETCH(QString, path);
    ModalDriver driver;
    QString shownPath;
    // Queued before AskForDataFolder(), which returns only after the dialog is answered. The step
    // captures locals by reference, so they have to be declared before it and outlive the call.
    driver.then([&](QWidget *w) {
        auto *dialog = asPrompt(w);
        QVERIFY(dialog);
        shownPath = dialog->diredtDataPath->text();
        dialog->diredtDataPath->setText(typed);
        if (press == QLatin1String("ok"))
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        else if (press == QLatin1String("cancel"))
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ScriptedPrompter prompter; // no message expected
    const TDM::FolderAnswer answer = AskForDataFolder(QStringLiteral("/old/place/"), prompter);
    // A check that fails inside the step leaves just the lambda, and a step that never ran would
    // leave shownPath empty. Hence this test comes before the comparisons.
    QVERIFY(driver.done());
    QCOMPARE(shownPath, QStringLiteral("/old/place/"));
    QCOMPARE(answer.ok, ok);
    QCOMPARE(answer.path, path);
}

void TestStartupWindows::promptRepeatsUntilFolderHasTables()
{
    StartFixture f;
    // The remembered folder has a database that lacks one of the six tables it must hold.
    const QString broken = f.folder.makeDir(QStringLiteral("broken"));
    // The complete database is made first and then damaged, so the file exists and opens. That
    // separates this case from the empty folder used for the second prompt.
    Schema::createDatabase(broken);
    execOn(broken + Database::FileName, QStringLiteral("DROP TABLE Users"));
    const QString empty = f.folder.makeDir(QStringLiteral("empty"));
    const QString good = f.folder.makeDir(QStringLiteral("good"));
    Schema::createDatabase(good);
    // Replaces the remembered folder before DataModuleCreate() looks at it, so the first prompt is
    // about this one.
    f.config->DataPath = broken;

    QStringList messages;
    ModalDriver driver;
    driver
        .then([&](QWidget *w) {
            auto *dialog = asPrompt(w);
            QVERIFY(dialog);
            messages << dialog->lblMessage->text();
            QCOMPARE(dialog->diredtDataPath->text(), broken);
            dialog->diredtDataPath->setText(empty);
            QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        })
        .then([&](QWidget *w) {
            auto *dialog = asPrompt(w);
            QVERIFY(dialog);
            messages << dialog->lblMessage->text();
            dialog->diredtDataPath->setText(good.chopped(1));        // typed without the separator
            // Return is sent to the edit field, not to the button, so the dialog has to pass it on
            // to its default button.
            QTest::keyClick(dialog->diredtDataPath, Qt::Key_Return); // OK is the default
        });
    QVERIFY(f.dm->DataModuleCreate());
    QVERIFY(driver.done());
    QVERIFY(!f.closed);
    // Two messages in this order prove that the prompt came back once, and that the second one
    // named the folder just entered and not the one remembered at the start.
    QCOMPARE(messages, (QStringList{TfrmDataMissing::messageFor(broken),
                                    TfrmDataMissing::messageFor(empty)}));
    // The folder was typed without its last character, the separator, so equality with the full
    // form shows that it was put back before storing.
    QCOMPARE(f.config->DataPath, good);
    QVERIFY(f.dm->DB.isConnected());
    QVERIFY(f.userIni().contains(("DataPath=" + good).toUtf8()));
    QVERIFY_PROMPTS(f.prompter);
}

void TestStartupWindows::cancelEndsAndStoresEditedPath()
{
    StartFixture f;
    f.config->DataPath = f.folder.makeDir(QStringLiteral("nothing"));
    // path() already ends in a separator, so this names a direct child of the test folder that
    // does not exist.
    const QString edited = f.folder.path() + QStringLiteral("typed but never made");
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        auto *dialog = asPrompt(w);
        QVERIFY(dialog);
        // The trailing spaces show that a cancelled path is trimmed before it is stored.
        dialog->diredtDataPath->setText(edited + QStringLiteral("  "));
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    // Cancel makes the start-up fail: the result is false, the close hook runs and no connection
    // is left open. The edited path is kept all the same, so the next start begins from it.
    QVERIFY(!f.dm->DataModuleCreate());
    QVERIFY(driver.done());
    QVERIFY(f.closed);
    QVERIFY(!f.dm->DB.isConnected());
    QCOMPARE(f.config->DataPath, edited + QLatin1Char('/'));
    QVERIFY(f.userIni().contains(("DataPath=" + edited + "/").toUtf8()));
    QVERIFY(!QFileInfo::exists(edited)); // Cancel makes nothing
    QVERIFY_PROMPTS(f.prompter);
}

void TestStartupWindows::newDataFolderIsUsable()
{
    StartFixture f;
    f.config->DataPath = f.folder.makeDir(QStringLiteral("nothing"));
    // Neither "new" nor "business" exists, so the button has to make both levels.
    const QString fresh = f.folder.path() + QStringLiteral("new/business");
    QString afterwards;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        auto *dialog = asPrompt(w);
        QVERIFY(dialog);
        dialog->diredtDataPath->setText(fresh);
        // The click is handled before mouseClick() returns, and the dialog stays open. The field
        // and the message can therefore be read at once, and OK is still needed to accept the new
        // folder.
        QTest::mouseClick(dialog->btnNewFolder, Qt::LeftButton);
        afterwards = dialog->diredtDataPath->text();
        QVERIFY(dialog->lblMessage->text().contains(fresh));
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    QVERIFY(f.dm->DataModuleCreate());
    QVERIFY(driver.done());
    QCOMPARE(afterwards, fresh + QLatin1Char('/'));
    QCOMPARE(f.config->DataPath, fresh + QLatin1Char('/'));
    // Called without the closing separator, so DataFilesPresent() has to cope with that form too.
    QVERIFY(TDM::DataFilesPresent(fresh));
    QVERIFY(f.dm->DB.isConnected());
    // The folder is a working one: its tables open and take rows.
    f.dm->tblCategories.open();
    f.dm->tblCategories.append();
    f.dm->tblCategories.setValue(QStringLiteral("Category"), QStringLiteral("Kitchen"));
    f.dm->tblCategories.post();
    QCOMPARE(f.dm->tblCategories.recordCount(), 1);
    QVERIFY_PROMPTS(f.prompter);
}

void TestStartupWindows::newDataFolderRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing entered")
        << "empty" << int(Icon::Warning) << "Enter the location of the new data folder first.";
    QTest::newRow("folder already holds a database")
        << "existing" << int(Icon::Error)
        << "The folder \"%1\" already holds a database (Rostavo.db).\n\nNo data folder was made; "
           "nothing was changed.";
    QTest::newRow("folder cannot be made")
        << "blocked" << int(Icon::Error)
        << "Cannot create the folder \"%1\".\n\nNo data folder was made; nothing was changed.";
    // A folder of a business on a server: a file made there would be a stale copy beside it.
    QTest::newRow("folder's tables on a server")
        << "server" << int(Icon::Error)
        << "The data folder \"%1\" keeps its tables on a PostgreSQL server (host=/nonexistent "
           "dbname=shop); nothing was made in the folder, and nothing was written to the server."
           "\n\nNo data folder was made; nothing was changed.";
}

void TestStartupWindows::newDataFolderRefusals()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    QFETCH(QString, message);
    TestFolder folder;
    QString path;
    QByteArray before;
    if (kind == QLatin1String("existing")) {
        path = folder.makeDir(QStringLiteral("taken"));
        Schema::createDatabase(path);
        // One table less: exactly the folder the prompt is shown for.
        execOn(path + Database::FileName, QStringLiteral("DROP TABLE Users"));
        before = TestFolder::readFile(path + Database::FileName);
    } else if (kind == QLatin1String("blocked")) {
        QVERIFY(TestFolder::writeFile(folder.file(QStringLiteral("a file")), "x"));
        path = folder.file(QStringLiteral("a file/sub"));
    } else if (kind == QLatin1String("server")) {
        path = folder.makeDir(QStringLiteral("shop"));
        QVERIFY(TestFolder::writeFile(path + QStringLiteral("Rostavo.Ini"),
                                      "[Database]\nEngine=postgresql\n"
                                      "Connection=host=/nonexistent dbname=shop\n"));
    }
    ScriptedPrompter prompter;
    // The folder is named as it was entered (the server folder's as a folder, without separator).
    const QString named = kind == QLatin1String("server") ? path.chopped(1) : path;
    prompter.expect(Icon(icon), NewFolderCaption,
                    message.contains(QLatin1String("%1")) ? message.arg(named) : message);
    TfrmDataMissing dialog(prompter);
    dialog.setPath(QStringLiteral("/old/"));
    dialog.diredtDataPath->setText(path);
    const QString label = dialog.lblMessage->text();
    QVERIFY(!dialog.btnNewFolderClick());
    QVERIFY_PROMPTS(prompter);
    QCOMPARE(dialog.diredtDataPath->text(), path);
    QCOMPARE(dialog.lblMessage->text(), label);
    if (kind == QLatin1String("existing")) {
        QCOMPARE(TestFolder::readFile(path + Database::FileName), before);
        QVERIFY(!TDM::DataFilesPresent(path));
    }
    if (kind == QLatin1String("server"))
        QVERIFY(!QFileInfo::exists(path + Database::FileName));
}

void TestStartupWindows::browseChoosesFolder()
{
    TestFolder folder;
    const QString parent = folder.makeDir(QStringLiteral("shared"));
    const QString chosen = folder.makeDir(QStringLiteral("shared/rota"));
    ScriptedPrompter prompter; // no message expected
    TfrmDataMissing dialog(prompter);
    // The last part of this path does not exist. The folder dialog is expected to fall back to the
    // parent, which startedAt confirms below.
    dialog.setPath(parent + QStringLiteral("not yet made/")); // starts at what exists
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QString title;
    QString startedAt;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        auto *files = qobject_cast<QFileDialog *>(w);
        QVERIFY(files);
        title = files->windowTitle();
        startedAt = files->directory().absolutePath();
        // chosen ends in a separator, which is cut off for the dialog. The final comparison shows
        // that the edit field puts it back.
        files->selectFile(chosen.chopped(1));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog *>(files)->accept(); // as the dialog's Choose button does
    });
    // Returns once the folder dialog has closed, so the step above must already be queued.
    dialog.diredtDataPath->browseAction()->trigger();
    QVERIFY(driver.done());
    QCOMPARE(title, QStringLiteral("Select Directory"));
    // absolutePath() gives no closing separator, so one is added to match the form of parent.
    QCOMPARE(startedAt + QLatin1Char('/'), parent);
    QCOMPARE(dialog.diredtDataPath->text(), chosen);
}

void TestStartupWindows::splashWindow()
{
    // QPointer becomes null when the object is destroyed, which is how the last check sees that
    // closing freed the window.
    QPointer<TfrmSplash> splash = new TfrmSplash;
    QCOMPARE(splash->windowTitle(), QStringLiteral("Loading Rostavo"));
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash->size(), QSize(508, 323));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(splash->minimumSize(), splash->maximumSize());
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    QCOMPARE(splash->geometry().center(), splash->screen()->availableGeometry().center());

    QCOMPARE(splash->pnlSplash->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(splash->pnlSplash->autoFillBackground());
    QCOMPARE(splash->lblTitle->text(), QStringLiteral("Orvanta Rostavo\u2122"));
    const QFont font = splash->lblTitle->font();
    QCOMPARE(font.pixelSize(), 24);
    QVERIFY(font.bold());
    QCOMPARE(font.families().value(0), QStringLiteral("Tahoma"));
    QCOMPARE(splash->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // Whatever face stands in, it is one that is installed.
    const QString used = QFontInfo(font).family();
    QVERIFY(QFontDatabase::hasFamily(used));
    // Tahoma is not installed on every system, so the exact face is required only where it exists.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        QCOMPARE(used, QStringLiteral("Tahoma"));

    // The title is on the panel, below the picture, and fits the window.
    QVERIFY(splash->lblTitle->geometry().top() >= splash->imgSplash->geometry().bottom());
    QVERIFY(splash->rect().contains(splash->lblTitle->geometry()));

    splash->close();
    // Deletion may wait for the event loop, so the check is retried while events are processed.
    QTRY_VERIFY(splash.isNull()); // closing frees it
}

void TestStartupWindows::splashPicture()
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the image is read below.
        QPainter p(&image);
        TSplashPicture::paintPicture(p, image.rect());
    }
    int navy = 0, coloured = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Navy is tested first because it would also pass the second test: its saturation is
            // 255 and its value 128, above the limits of 80 and 120. Blended edge pixels are not
            // exact navy and do not count here.
            if (c == QColor(0, 0, 128))
                ++navy;
            else if (c.saturation() > 80 && c.value() > 120)
                ++coloured;
        }
    }
    // A calendar header and a clock in navy, coloured shifts on the page.
    QVERIFY2(navy > 2000, qPrintable(QString::number(navy)));
    // The image has 60000 pixels, so the two limits ask for about 3.3 and 1.7 percent. They prove
    // that the shapes are there without fixing their outlines.
    QVERIFY2(coloured > 1000, qPrintable(QString::number(coloured)));
    // Nothing drawn outside the bounds it was given.
    QImage framed(600, 400, QImage::Format_ARGB32);
    framed.fill(Qt::white);
    {
        QPainter p(&framed);
        TSplashPicture::paintPicture(p, QRectF(150, 100, 300, 200));
    }
    // The picture may fill rows 100 to 299. Rows 20 and 380 lie about 80 pixels above and below it
    // and are sampled every seventh pixel.
    for (int x = 0; x < framed.width(); x += 7) {
        QCOMPARE(framed.pixelColor(x, 20), QColor(Qt::white));
        QCOMPARE(framed.pixelColor(x, 380), QColor(Qt::white));
    }
}

// The windows need a full QApplication, which this macro creates. The moc include after it is
// required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestStartupWindows)
#include "tst_startup_windows.moc"
