// Downloads and the version check against a real HTTP server on 127.0.0.1, with the download
// dialog on screen (offscreen).
#include "settings/Config.h"
#include "support/LocalHttpServer.h"
#include "support/NewVersion.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolders.h"
#include "support/fDownloadDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Runs downloads and version checks against a local HTTP server and compares the returned result,
// the prompts, the files on disk and the download dialog's display with what each data row
// expects. Each test routes a prepared response, tells the scripted prompter which message to
// expect, then calls the function under test, which returns only when the transfer is over. A
// watcher created before that call finds the dialog from a timer and records a frame per download
// event. Server, folder and prompter are replaced before each data row, while the recorder of
// opened addresses lives for the whole run and is just emptied.
Q_DECLARE_METATYPE(LocalHttpServer::Response)

using Icon = Prompter::Icon;
using Response = LocalHttpServer::Response;

namespace {

// Takes the addresses the program hands to the system, as the system's handlers would.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Shared by the whole run, so init() must empty it or versionCheck() would also see addresses
    // opened by earlier rows.
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices invokes this by the name "open", so it must stay a slot that takes one
    // QUrl; renaming it breaks the registration in initTestCase() without a compile error.
    void open(const QUrl &url) { urls << url; }
};

// Fields other than these three keep the defaults of Response. Tests that need pacing or a missing
// length change the returned copy before routing it.
Response answer(int status, const QByteArray &reason, const QByteArray &body = QByteArray())
{
    Response r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

// What the dialog showed after each event of the download.
struct Frame
{
    QString status;
    int value;
    // A maximum of 0 is how QProgressBar shows a busy indicator, which the dialog uses when the
    // body's length is not known.
    int maximum;
    bool barVisible;
};

// Watches the download dialog that the code under test opens: once it is up, every event of its
// download is recorded as the dialog shows it.
class DialogWatcher : public QObject
{
public:
    QList<Frame> frames;
    // Stays empty if no visible dialog was ever found, so comparing it also proves that the dialog
    // appeared.
    QString caption;
    // Runs once, inside the first progress event and after that event's frame is recorded. Set it
    // before the download starts.
    std::function<void(TfrmDownloadDialog *)> onFirstProgress;

    DialogWatcher()
    {
        // The timer can fire only while events are processed, which happens inside the blocking
        // download call. The watcher therefore has to exist before that call, and the short
        // interval lets it attach early enough to record the start of the transfer.
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, &DialogWatcher::look);
        m_timer.start();
    }

private:
    // Polls the top-level windows because the dialog is created inside the code under test and no
    // pointer to it is handed out. If none is visible yet, the timer keeps running and the next
    // tick looks again.
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TfrmDownloadDialog *>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            // Stopping here ensures that the signals are connected once; another tick would
            // connect them again and record each event twice.
            m_timer.stop();
            caption = dialog->windowTitle();
            // Connected after the dialog's own handlers, so each frame shows their work.
            const auto record = [this, dialog]() {
                // The values follow the declaration order of Frame's fields, as aggregate
                // initialisation requires.
                frames << Frame{dialog->StatusPanel->text(), dialog->ProgressBar1->value(),
                                dialog->ProgressBar1->maximum(), dialog->ProgressBar1->isVisible()};
            };
            connect(&dialog->HTTP, &HttpDownload::transferStarted, this, record);
            connect(&dialog->HTTP, &HttpDownload::transferEnded, this, record);
            connect(&dialog->HTTP, &HttpDownload::progressed, this, [this, dialog, record]() {
                record();
                if (onFirstProgress) {
                    // The hook is moved out and cleared before it is called, so progress events
                    // that arrive while it runs cannot start it a second time. The explicit
                    // nullptr is needed because a moved-from std::function is not guaranteed to be
                    // empty.
                    const auto once = std::move(onFirstProgress);
                    onFirstProgress = nullptr;
                    once(dialog);
                }
            });
            return;
        }
    }

    QTimer m_timer;
};

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void downloadFile_data();
    void downloadFile();
    void refusedConnection();
    void onlyWebAddresses_data();
    void onlyWebAddresses();
    void redirects_data();
    void redirects();
    void slowBodyShowsProgress_data();
    void slowBodyShowsProgress();
    void silentServerTimesOut();
    void closingTheDialogCancels_data();
    void closingTheDialogCancels();
    void versionCheck_data();
    void versionCheck();

private:
    QString target() const { return m_folder->file(QStringLiteral("fetched.ini")); }

    UrlRecorder m_opened;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<TestFolder> m_folder;
    // Does not own the object; it points into m_prompterOwner and is valid only between init() and
    // cleanup().
    ScriptedPrompter *m_prompter = nullptr;
    std::unique_ptr<ScriptedPrompter> m_prompterOwner;
};

void TestDownload::initTestCase()
{
    // No browser is started by these tests.
    for (const char *scheme : {"https", "http"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
}

void TestDownload::cleanupTestCase()
{
    // Unregistering here keeps the system from holding a pointer to m_opened after the test object
    // is gone.
    for (const char *scheme : {"https", "http"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestDownload::init()
{
    m_opened.urls.clear();
    // A fresh server starts with no routes and no recorded requests, which lets downloadFile()
    // demand exactly one request.
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->isListening());
    // Assigning a new folder also destroys the one of the previous row, which cleanup() leaves in
    // place.
    m_folder = std::make_unique<TestFolder>();
    m_prompterOwner = std::make_unique<ScriptedPrompter>();
    m_prompter = m_prompterOwner.get();
}

void TestDownload::cleanup()
{
    m_prompter = nullptr;
    m_prompterOwner.reset();
    m_server.reset();
    // versionCheck() changes the default locale; without this the German row would pass its
    // decimal comma on to later rows.
    QLocale::setDefault(QLocale::c());
}

void TestDownload::downloadFile_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QByteArray>("earlier"); // the file before; empty: none
    QTest::addColumn<QString>("message");    // "" on success
    QTest::addColumn<QByteArray>("after");   // the file after; "<none>" when there is none
    QTest::addColumn<qint64>("limit");       // the largest body taken

    const QByteArray body = "[Rostavo]\nVersion=2.1\n";
    Response unsized = answer(200, "OK", body);
    unsized.sendLength = false;
    const qint64 any = HttpDownload::DefaultMaximumSize;
    QTest::newRow("200 writes the file")
        << answer(200, "OK", body) << QByteArray() << "" << body << any;
    QTest::newRow("200 replaces an earlier file")
        << answer(200, "OK", body) << QByteArray("earlier") << "" << body << any;
    QTest::newRow("200 without a length") << unsized << QByteArray() << "" << body << any;
    QTest::newRow("200 with an empty body")
        << answer(200, "OK") << QByteArray("earlier") << "" << QByteArray() << any;
    QTest::newRow("404 leaves the earlier file")
        << answer(404, "Not Found", "<html>gone</html>") << QByteArray("earlier") << "404 Not Found"
        << QByteArray("earlier") << any;
    QTest::newRow("404 with no earlier file")
        << answer(404, "Not Found", "<html>gone</html>") << QByteArray() << "404 Not Found"
        << QByteArray("<none>") << any;
    QTest::newRow("500 with the server's own reason")
        << answer(500, "Version Service Resting") << QByteArray("earlier")
        << "500 Version Service Resting" << QByteArray("earlier") << any;
    QTest::newRow("201 is no success either") << answer(201, "Created", body) << QByteArray()
                                              << "201 Created" << QByteArray("<none>") << any;
    // A body beyond the limit is refused, announced or not, and nothing replaces the file.
    const QString tooLarge = QStringLiteral(
        "The answer is larger than 16 bytes, more than this download takes; nothing was saved.");
    Response endless = answer(200, "OK", QByteArray(100000, 'x'));
    endless.sendLength = false;
    endless.pieceSize = 1000;
    QTest::newRow("announced larger than the limit")
        << answer(200, "OK", QByteArray(17, 'x')) << QByteArray("earlier") << tooLarge
        << QByteArray("earlier") << qint64(16);
    QTest::newRow("growing past the limit unannounced")
        << endless << QByteArray("earlier") << tooLarge << QByteArray("earlier") << qint64(16);
    QTest::newRow("as large as the limit") << answer(200, "OK", QByteArray(16, 'x')) << QByteArray()
                                           << "" << QByteArray(16, 'x') << qint64(16);
}

void TestDownload::downloadFile()
{
    QFETCH(Response, response);
    QFETCH(QByteArray, earlier);
    QFETCH(QString, message);
    QFETCH(QByteArray, after);
    QFETCH(qint64, limit);
    m_server->route("/files/versions.ini", response);
    if (!earlier.isEmpty())
        QVERIFY(TestFolder::writeFile(target(), earlier));
    if (!message.isEmpty())
        m_prompter->expect(Icon::Error, QString(), message);

    DialogWatcher watcher;
    const bool ok = DownloadFile(m_server->url(QStringLiteral("/files/versions.ini")), target(),
                                 *m_prompter, nullptr, HttpDownload::DefaultTransferTimeout, limit);
    QCOMPARE(ok, message.isEmpty());
    QVERIFY_PROMPTS(*m_prompter);
    if (after == "<none>")
        QVERIFY(!QFile::exists(target()));
    else
        QCOMPARE(TestFolder::readFile(target()), after);
    // No temporary file stays behind.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(),
             after == "<none>" ? 0 : 1);

    QCOMPARE(m_server->requests().size(), 1);
    const LocalHttpServer::Request &request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.headers.value("accept"), QByteArray("text/html, */*"));
    QCOMPARE(watcher.caption, QStringLiteral("Downloading..."));
    // The dialog has gone.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmDownloadDialog *>(w));
}

void TestDownload::refusedConnection()
{
    // Listening on port 0 lets the system choose a free port. Closing the socket again leaves a
    // port number on which nobody answers, so the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    QVERIFY(TestFolder::writeFile(target(), "earlier"));
    m_prompter->expect(Icon::Error, QString(), QStringLiteral("Connection refused"));
    QVERIFY(!DownloadFile(QStringLiteral("http://127.0.0.1:%1/versions.ini").arg(port), target(),
                          *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(TestFolder::readFile(target()), QByteArray("earlier"));
}

void TestDownload::onlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("a local file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/versions.ini";
    QTest::newRow("no address") << "versions";
    QTest::newRow("empty") << "";
}

void TestDownload::onlyWebAddresses()
{
    QFETCH(QString, address);
    // The message quotes the address exactly as given, so the empty address is expected to appear
    // as a pair of quotes with nothing between them.
    m_prompter->expect(Icon::Error, QString(),
                       QStringLiteral("Cannot download \"%1\": only http and https addresses can "
                                      "be fetched.")
                           .arg(address));
    QVERIFY(!DownloadFile(address, target(), *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
    QVERIFY(!QFile::exists(target()));
}

void TestDownload::redirects_data()
{
    // Where the server sends the download ("<closed>": a port nobody listens on), and what the
    // user is told; "" when the file arrives.
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("message");
    QTest::newRow("to another path") << QByteArray("/files/moved.ini") << "";
    QTest::newRow("to a local file")
        << QByteArray("file:///etc/hostname")
        << "The server sent the download on to \"file:///etc/hostname\": only http and https "
           "addresses can be fetched.";
    QTest::newRow("to a script") << QByteArray("javascript:alert(1)")
                                 << "The server sent the download on to \"javascript:alert(1)\": "
                                    "only http and https addresses can be fetched.";
    QTest::newRow("to a server that is not there")
        << QByteArray("http://127.0.0.1:<closed>/versions.ini")
        << "The server sent the download on to \"http://127.0.0.1:<closed>/versions.ini\": "
           "Connection refused";
}

void TestDownload::redirects()
{
    QFETCH(QByteArray, location);
    QFETCH(QString, message);
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const QByteArray port = QByteArray::number(closed.serverPort());
    closed.close();
    location.replace("<closed>", port);
    message.replace(QLatin1String("<closed>"), QString::fromLatin1(port));

    const QByteArray body = "[Rostavo]\nVersion=2.1\n";
    Response moved = answer(302, "Found", "<html>moved</html>");
    moved.headers.append({"Location", location});
    m_server->route("/files/versions.ini", moved);
    m_server->route("/files/moved.ini", answer(200, "OK", body));
    QVERIFY(TestFolder::writeFile(target(), "earlier"));
    // Not the bare "302 Found": where the download was sent and why it went no further.
    if (!message.isEmpty())
        m_prompter->expect(Icon::Error, QString(), message);
    QCOMPARE(
        DownloadFile(m_server->url(QStringLiteral("/files/versions.ini")), target(), *m_prompter),
        message.isEmpty());
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(TestFolder::readFile(target()), message.isEmpty() ? body : QByteArray("earlier"));
}

void TestDownload::slowBodyShowsProgress_data()
{
    QTest::addColumn<bool>("sendLength");
    QTest::newRow("size known") << true;
    QTest::newRow("size unknown") << false;
}

void TestDownload::slowBodyShowsProgress()
{
    QFETCH(bool, sendLength);
    // 8 * 4096 is 32768, the number written out in the expected status texts below; changing the
    // size means changing those strings too.
    constexpr int Size = 8 * 4096;
    Response slow = answer(200, "OK", QByteArray(Size, 'x'));
    slow.sendLength = sendLength;
    // Sending the body in eight pieces with a pause between them makes progress arrive in steps,
    // so that partial counts can be observed.
    slow.pieceSize = 4096;
    slow.pieceDelay = 60;
    m_server->route("/setup.exe", slow);

    DialogWatcher watcher;
    QVERIFY(DownloadFile(m_server->url(QStringLiteral("/setup.exe")), target(), *m_prompter));
    QCOMPARE(QFileInfo(target()).size(), qint64(Size));

    // Begin, steps of progress while the body arrives, end.
    QVERIFY2(watcher.frames.size() >= 4, qPrintable(QString::number(watcher.frames.size())));
    const Frame begin = watcher.frames.first();
    const Frame end = watcher.frames.last();
    // With no length sent, the bar's maximum must be 0 from the start; otherwise it is the full
    // size.
    const int maximum = sendLength ? Size : 0;
    QCOMPARE(begin.maximum, maximum);
    QCOMPARE(begin.value, 0);
    QVERIFY(begin.barVisible);
    if (sendLength)
        QCOMPARE(begin.status, QStringLiteral("Transfering: 32768"));
    QCOMPARE(end.status, QStringLiteral("Done"));
    QCOMPARE(end.value, 0);

    // Starting at -1 allows a first report of 0 bytes, while each later report must be strictly
    // larger than the one before.
    qint64 last = -1;
    int partial = 0;
    // Drops the start and end frames, which carry other texts. The check for at least four frames
    // leaves two or more to examine here.
    for (const Frame &f : watcher.frames.mid(1, watcher.frames.size() - 2)) {
        const QString suffix =
            sendLength ? QStringLiteral(" bytes of 32768 bytes.") : QStringLiteral(" bytes.");
        QVERIFY2(f.status.endsWith(suffix), qPrintable(f.status));
        // Takes the digits before the first space: "4096 bytes of 32768 bytes." gives 4096.
        const qint64 bytes = f.status.left(f.status.indexOf(QLatin1Char(' '))).toLongLong();
        QVERIFY2(bytes > last && bytes <= Size, qPrintable(f.status));
        if (sendLength)
            QCOMPARE(f.value, int(bytes));
        // Adds 1 for each report below the full size, so the check after the loop fails if only
        // the finished download was reported.
        partial += bytes < Size;
        last = bytes;
    }
    QVERIFY(partial >= 1);
    QCOMPARE(last, qint64(Size));
}

void TestDownload::silentServerTimesOut()
{
    Response silent;
    silent.stall = true;
    m_server->route("/versions.ini", silent);
    QVERIFY(TestFolder::writeFile(target(), "earlier"));
    m_prompter->expect(Icon::Error, QString(),
                       QStringLiteral("The server did not answer within 0.3 seconds."));
    // The last argument is the time limit in milliseconds: 300 appears in the message as 0.3
    // seconds.
    QVERIFY(!DownloadFile(m_server->url(QStringLiteral("/versions.ini")), target(), *m_prompter,
                          nullptr, 300));
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(TestFolder::readFile(target()), QByteArray("earlier"));
}

void TestDownload::closingTheDialogCancels_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("closed") << false;
    QTest::newRow("escape") << true;
}

void TestDownload::closingTheDialogCancels()
{
    QFETCH(bool, escape);
    Response slow = answer(200, "OK", QByteArray(8 * 4096, 'x'));
    slow.pieceSize = 4096;
    slow.pieceDelay = 60;
    m_server->route("/setup.exe", slow);
    QVERIFY(TestFolder::writeFile(target(), "earlier"));

    DialogWatcher watcher;
    // Runs within DownloadFile(), while most of the body is still to come. If it never ran, the
    // download would finish and return true, and the check on the result would fail.
    watcher.onFirstProgress = [escape](TfrmDownloadDialog *dialog) {
        QVERIFY(dialog->isModal());
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    };
    // The user stopped it: no message, and the earlier file stays.
    QVERIFY(!DownloadFile(m_server->url(QStringLiteral("/setup.exe")), target(), *m_prompter));
    QVERIFY_PROMPTS(*m_prompter);
    QCOMPARE(TestFolder::readFile(target()), QByteArray("earlier"));
}

void TestDownload::versionCheck_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("kind"); // the prompt: Icon
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("answer"); // to the question
    QTest::addColumn<bool>("closes");

    const auto file = [](const QByteArray &text) { return answer(200, "OK", text); };
    const QString upToDate = QStringLiteral("Your version is up to date.");
    const auto offer = [](const char *number) {
        return QStringLiteral("Rostavo version %1 is now available. Would you like to update now?")
            .arg(QLatin1String(number));
    };
    const int info = int(Icon::Information), question = int(Icon::Question),
              error = int(Icon::Error);
    QTest::newRow("the same version")
        << file("[Rostavo]\nVersion=2.002\n") << "C" << info << upToDate << 0 << false;
    QTest::newRow("an older version")
        << file("[Rostavo]\nVersion=1.5\n") << "C" << info << upToDate << 0 << false;
    // Only what the file says counts: anything else is "could not check", with the reason.
    const auto couldNot = [](const char *reason) -> QString {
        return QStringLiteral("Could not check for a new version: ") + QLatin1String(reason);
    };
    QTest::newRow("no such section")
        << file("[Other]\nVersion=9\n") << "C" << error
        << couldNot("the answer is not a version file: it has no [Rostavo] section.") << 0 << false;
    QTest::newRow("a web page answering instead")
        << file("<!DOCTYPE html>\n<html><body>Welcome to our shop!</body></html>\n") << "C" << error
        << couldNot("the answer is not a version file: it has no [Rostavo] section.") << 0 << false;
    // A page that quotes the file (the maker's instructions, say) is still a page.
    QTest::newRow("a web page holding the section")
        << file("<!DOCTYPE html>\n<html><body><p>Put this in versions.ini:</p>\n<pre>\n"
                "[Rostavo]\nVersion=9\n</pre></body></html>\n")
        << "C" << error << couldNot("the answer is not a version file: it is a web page.") << 0
        << false;
    QTest::newRow("no such key") << file("[Rostavo]\nBuild=2.5\n") << "C" << error
                                 << couldNot("the version file has no Version in its [Rostavo] "
                                             "section.")
                                 << 0 << false;
    QTest::newRow("not text") << file(QByteArray("\x89PNG\r\n\x1a\n\0\0[Rostavo]\nVersion=9\n", 26))
                              << "C" << error
                              << couldNot("the answer is not a version file: it is not text.") << 0
                              << false;
    Response huge = file("[Rostavo]\nVersion=9\n" + QByteArray(70000, ';'));
    QTest::newRow("larger than 64 KiB")
        << huge << "C" << error
        << couldNot("The answer is larger than 65536 bytes, more than this download takes; "
                    "nothing was saved.")
        << 0 << false;
    QTest::newRow("newer, update now") << file("[ROSTAVO]\nversion = 2.01\n") << "C" << question
                                       << offer("2.01") << int(Prompter::Yes) << true;
    QTest::newRow("newer, not now") << file("[Rostavo]\nVersion=2.01\n") << "C" << question
                                    << offer("2.01") << int(Prompter::No) << false;
    QTest::newRow("newer, German numbers")
        << file("[Rostavo]\nVersion=2.1\n") << "de_DE" << question << offer("2,1")
        << int(Prompter::No) << false;
    QTest::newRow("not a number") << file("[Rostavo]\nVersion=2.1beta\n") << "C" << error
                                  << couldNot("'2.1beta' is not a valid version number.") << 0
                                  << false;
    QTest::newRow("a decimal comma")
        << file("[Rostavo]\nVersion=2,1\n") << "C" << error
        << couldNot("'2,1' is not a valid version number.") << 0 << false;
    QTest::newRow("an empty value") << file("[Rostavo]\nVersion=\n") << "C" << error
                                    << couldNot("'' is not a valid version number.") << 0 << false;
    QTest::newRow("no version file")
        << answer(404, "Not Found") << "C" << error << couldNot("404 Not Found.") << 0 << false;
}

void TestDownload::versionCheck()
{
    QFETCH(Response, response);
    QFETCH(QString, locale);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QLocale::setDefault(QLocale(locale));
    m_server->route("/rostavo/versions.ini", response);

    // The addresses come from the shared settings, as an administrator sets them.
    TConfig config(m_prompter, m_folder->makeDir(QStringLiteral("program")),
                   m_folder->makeDir(QStringLiteral("user")));
    config.Initialize();
    config.DataPath = m_folder->makeDir(QStringLiteral("data"));
    QVERIFY(TestFolder::writeFile(
        config.sharedIniPath(),
        "[Options]\nVersionFileAddress=" +
            m_server->url(QStringLiteral("/rostavo/versions.ini")).toUtf8() + "\n"));
    config.ReadSharedSettings();
    const QString versionFile = config.UserFolder + QStringLiteral("versions.ini");
    QVERIFY(TestFolder::writeFile(versionFile, "[Rostavo]\nVersion=1.0\n"));

    const Icon icon = Icon(kind);
    if (icon == Icon::Question)
        m_prompter->expect(icon, QStringLiteral("Confirmation"), text, Prompter::Answer(answer));
    else
        m_prompter->expect(icon, QString(), text);
    QCOMPARE(CheckForNewVersion(config, *m_prompter), closes);
    QVERIFY_PROMPTS(*m_prompter);
    if (icon == Icon::Question) {
        QCOMPARE(m_prompter->seen().first().buttons, Prompter::Buttons::YesNo);
        QVERIFY(m_prompter->seen().first().systemModal);
    }
    // Only Yes sends the user to the download page, whose address is a setting too.
    QCOMPARE(m_opened.urls,
             closes ? QList<QUrl>{QUrl(TConfig::DefaultDownloadWebAddress)} : QList<QUrl>());
    QCOMPARE(TConfig::DefaultDownloadWebAddress.left(8), QStringLiteral("https://"));
    // The fetched file stays in the user folder; a failed fetch leaves the last one.
    const bool fetched = response.status == 200 && response.body.size() <= 64 * 1024;
    QCOMPARE(TestFolder::readFile(versionFile),
             fetched ? response.body : QByteArray("[Rostavo]\nVersion=1.0\n"));
}

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because classes with Q_OBJECT are defined in this source file; DialogWatcher manages without the
// macro since it declares no signals or slots and connects by member pointer and lambda.
QTEST_MAIN(TestDownload)
#include "tst_download.moc"
