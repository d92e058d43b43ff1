// The Data Manager's "&Backup Data" and "Re&store Data" commands with their file dialog,
// offscreen.

#include "RestoreFixture.h"

#include "data/ui/BackupRestoreUi.h"
#include "support/ModalDriver.h"

#include <QFileDialog>
#include <QtTest>

// The commands run without a parent window on a RestoreFixture. Its prompter stands in for the
// message boxes, while ModalDriver works the real file dialog.
class TestBackupUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupSaysWhereTheArchiveWent();
    void restorePicksAnArchiveFromTheBackupFolder();
    void cancelledDialogAsksNothing();
};

void TestBackupUi::backupSaysWhereTheArchiveWent()
{
    RestoreFixture f;
    f.prompter.expect(Prompter::Icon::Information, QString(),
                      QStringLiteral("Data backed up to ") + f.data +
                          QStringLiteral("Backup/2024-05-06_10-11-12.zip."));
    QVERIFY(BackupDataCommand(nullptr, *f.dm));
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(QFileInfo::exists(f.data + QStringLiteral("Backup/2024-05-06_10-11-12.zip")));
}

void TestBackupUi::restorePicksAnArchiveFromTheBackupFolder()
{
    RestoreFixture f;
    QVERIFY(f.dm->BackupData(true));
    const QString archive = f.dm->lastBackupPath();
    const QStringList before = f.dump();
    Query(f.dm->DB).executeScript(QStringLiteral("DELETE FROM Employees;"));

    QString shownFolder;
    QStringList filters;
    bool existingOnly = false;
    ModalDriver driver;
    driver.then([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        shownFolder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        existingOnly = dialog->fileMode() == QFileDialog::ExistingFile;
        dialog->selectFile(archive);
        static_cast<QDialog *>(dialog)->accept();
    });
    f.expectConfirm(Prompter::Yes);
    f.prompter.expect(Prompter::Icon::Information, QString(), Restored);
    const RestoreResult r = RestoreDataCommand(nullptr, *f.dm);
    QVERIFY(driver.done());
    QVERIFY_PROMPTS(f.prompter);
    QVERIFY(r.ok());
    QCOMPARE(shownFolder, QDir(f.data + QStringLiteral("Backup")).absolutePath());
    QCOMPARE(filters.value(0), QStringLiteral("ZIP Files (*.zip *.ZIP)"));
    QCOMPARE(filters.value(1), QStringLiteral("All Files (*)"));
    QVERIFY(existingOnly);
    QCOMPARE(f.dump(), before);
}

void TestBackupUi::cancelledDialogAsksNothing()
{
    RestoreFixture f;
    const QStringList before = f.dump();
    ModalDriver driver;
    // Nothing is scripted for the prompter here, since cancelling must end the command before the
    // overwrite question.
    driver.then([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    const RestoreResult r = RestoreDataCommand(nullptr, *f.dm);
    QVERIFY(driver.done());
    // Cancelling the dialog is reported like a refused confirmation, and the database must still
    // be connected with its rows untouched.
    QCOMPARE(r.outcome, RestoreResult::Outcome::Declined);
    QVERIFY(f.dm->DB.isConnected());
    QCOMPARE(f.dump(), before);
}

QTEST_MAIN(TestBackupUi)
#include "tst_backup_ui.moc"
