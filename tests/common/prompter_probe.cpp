// Test functions that use ScriptedPrompter wrongly, one fault each, run one at a time by
// tst_scripted_prompter: each must fail (or end the executable) without checking anything itself.

#include "support/ScriptedPrompter.h"

#include <QtTest>

#include <memory>

using Icon = Prompter::Icon;

class PrompterProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksAsExpected();
    void unexpectedQuestion();
    void otherQuestion();
    void neverAsked();
    void neverAskedAfterAFailure();
    void fixtureOutlivesTheRun();

private:
    std::unique_ptr<ScriptedPrompter> m_kept;
};

void PrompterProbe::asksAsExpected()
{
    ScriptedPrompter p;
    p.expect(Icon::Question, QStringLiteral("Confirmation"), QStringLiteral("Go on?"),
             Prompter::No);
    QCOMPARE(p.askYesNo(QStringLiteral("Go on?"), QStringLiteral("Confirmation")), Prompter::No);
}

void PrompterProbe::unexpectedQuestion()
{
    ScriptedPrompter p;
    // Nobody checks the prompter: the question alone fails the test, which goes on to its end.
    QCOMPARE(
        p.askYesNo(QStringLiteral("Delete existing schedule?"), QStringLiteral("Confirmation")),
        Prompter::Cancel);
    qInfo("went on after the question");
}

void PrompterProbe::otherQuestion()
{
    ScriptedPrompter p;
    p.expect(Icon::Error, QStringLiteral("Error"), QStringLiteral("Boom*"));
    p.information(QStringLiteral("Boom here"), QStringLiteral("Error"));
}

void PrompterProbe::neverAsked()
{
    ScriptedPrompter p;
    p.expect(Icon::Information, QStringLiteral("Information"),
             QStringLiteral("Scheduling is complete."));
}

void PrompterProbe::neverAskedAfterAFailure()
{
    ScriptedPrompter p;
    p.expect(Icon::Information, QStringLiteral("Information"), QStringLiteral("Saved."));
    QVERIFY2(false, "the test's own failure");
}

void PrompterProbe::fixtureOutlivesTheRun()
{
    m_kept = std::make_unique<ScriptedPrompter>();
    m_kept->expect(Icon::Warning, QStringLiteral("Warning"), QStringLiteral("Kept for later."));
}

QTEST_GUILESS_MAIN(PrompterProbe)
#include "prompter_probe.moc"
