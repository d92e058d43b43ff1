#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// A prompter that answers from a queue of expected prompts. Any prompt that does not match the
// head of the queue, and any expectation still queued when the test checks, fails the test.
class ScriptedPrompter : public Prompter
{
public:
    struct Expect
    {
        Icon icon;
        QString caption;
        QString text; // matched exactly unless it ends with "*", then as a prefix
        Answer answer;
        QString mainInstruction = QString();
        Kind kind = Kind::Message; // checked only when `checkKind` is set
        bool checkKind = false;
    };

    ScriptedPrompter &expect(Icon icon, const QString &caption, const QString &text,
                             Answer answer = Ok);
    ScriptedPrompter &expectTask(Icon icon, const QString &title, const QString &mainInstruction,
                                 const QString &text, Answer answer);

    Answer show(const Prompt &prompt) override;

    // True when every expected prompt came and nothing unexpected did; reports what went wrong
    // through QTest so the failure names the prompt.
    bool done();
    const QList<Prompt> &seen() const { return m_seen; }
    QStringList failures() const { return m_failures; }

private:
    QList<Expect> m_queue;
    QList<Prompt> m_seen;
    QStringList m_failures;
};

// Use in a test function: QVERIFY_PROMPTS(prompter);
#define QVERIFY_PROMPTS(p)                                                                         \
    do {                                                                                           \
        if (!(p).done())                                                                           \
            QFAIL(qPrintable((p).failures().join(QStringLiteral("\n"))));                          \
    } while (false)
