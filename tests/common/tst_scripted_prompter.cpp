// ScriptedPrompter fails a test by itself: each fault is run in prompter_probe, a test executable
// of its own, whose result and output are checked here.

#include <QProcess>
#include <QtTest>

// Starts the probe executable once per data row with the name of one of its test functions, then
// judges the run from outside. The rows pair a function with how the process must end, the lines
// it must print and one text it must not print. The check turns the exit status into "passes",
// "fails" or "aborts" and searches the merged output. A process of its own is needed because a
// fault that fails or aborts a test would do the same to this one.
class TestScriptedPrompter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faultFailsTheTest_data();
    void faultFailsTheTest();
};

void TestScriptedPrompter::faultFailsTheTest_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("end");        // "passes", "fails" or "aborts"
    QTest::addColumn<QStringList>("output"); // lines expected in the output, in this order
    QTest::addColumn<QString>("absent");     // text the output must not hold

    QTest::newRow("asked as expected")
        << "asksAsExpected"
        << "passes" << QStringList{"PASS   : PrompterProbe::asksAsExpected()"}
        << "ScriptedPrompter";
    QTest::newRow("unexpected question, failed at the question")
        << "unexpectedQuestion"
        << "fails"
        << QStringList{"FAIL!  : PrompterProbe::unexpectedQuestion() ScriptedPrompter: unexpected "
                       "prompt [question] Confirmation: Delete existing schedule?",
                       "went on after the question"}
        << "PASS   : PrompterProbe::unexpectedQuestion()";
    // The absent text shows that the mismatch is reported once, without a second message at
    // tear-down about the prompt still expected.
    QTest::newRow("another question than expected")
        << "otherQuestion"
        << "fails"
        << QStringList{"FAIL!  : PrompterProbe::otherQuestion() ScriptedPrompter: expected prompt "
                       "[error] Error: Boom*",
                       "but got [information] Error: Boom here"}
        << "never came";
    QTest::newRow("expected question never asked, failed at tear-down")
        << "neverAsked"
        << "fails"
        << QStringList{"FAIL!  : PrompterProbe::neverAsked() ScriptedPrompter: expected prompt "
                       "never came: [information] Information: Scheduling is complete."}
        << "PASS   : PrompterProbe::neverAsked()";
    QTest::newRow("never asked after the test failed: the test's own failure alone")
        << "neverAskedAfterAFailure"
        << "fails"
        << QStringList{"FAIL!  : PrompterProbe::neverAskedAfterAFailure() 'false' returned "
                       "FALSE. (the test's own failure)"}
        << "never came";
    // The function already counts as passed when the missing prompt is noticed, so the totals
    // can't show the failure; the abnormal end of the process has to.
    QTest::newRow("fixture outlives the run: the executable ends")
        << "fixtureOutlivesTheRun"
        << "aborts"
        << QStringList{"PASS   : PrompterProbe::fixtureOutlivesTheRun()",
                       "ScriptedPrompter: expected prompt never came: [warning] Warning: Kept "
                       "for later."}
        << "Totals: 0 passed, 1 failed";
}

void TestScriptedPrompter::faultFailsTheTest()
{
    QFETCH(QString, function);
    QFETCH(QString, end);
    QFETCH(QStringList, output);
    QFETCH(QString, absent);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(ROSTAVO_PROMPTER_PROBE), {function});
    // Also false when the executable can't be started, so a wrong path stops the test here.
    QVERIFY(probe.waitForFinished(60000));
    const QString text = QString::fromUtf8(probe.readAll());
    // The exit code means nothing after a crash, so the crash is looked at first. Otherwise the
    // code is the number of failed tests, 0 for a pass.
    const bool aborted = probe.exitStatus() == QProcess::CrashExit;
    const QString got = aborted                 ? QStringLiteral("aborts")
                        : probe.exitCode() == 0 ? QStringLiteral("passes")
                                                : QStringLiteral("fails");
    QVERIFY2(got == end, qPrintable(got + QStringLiteral(":\n") + text));
    // Each search starts behind the last hit, which enforces the order and keeps one piece of
    // output from serving two lines.
    qsizetype from = 0;
    for (const QString &line : output) {
        const qsizetype at = text.indexOf(line, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, text)));
        from = at + line.size();
    }
    // Every text contains the empty one, so a row must give a real text here.
    QVERIFY2(!text.contains(absent), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestScriptedPrompter)
#include "tst_scripted_prompter.moc"
