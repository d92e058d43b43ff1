#pragma once

#include "common/Prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// A prompter that answers from a queue of expected prompts. It fails the running test by itself:
// a prompt that does not match the head of the queue fails it at once, and an expected prompt that
// never came fails it when the prompter goes (the fixture's tear-down) or at done(), whichever
// comes first. Outside any test function such a fault ends the test executable.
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
        QString reply = QString(); // a text question's line, given with Ok
    };

    ScriptedPrompter() = default;
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter &) = delete;
    ScriptedPrompter &operator=(const ScriptedPrompter &) = delete;

    ScriptedPrompter &expect(Icon icon, const QString &caption, const QString &text,
                             Answer answer = Ok);
    ScriptedPrompter &expectTask(Icon icon, const QString &title, const QString &mainInstruction,
                                 const QString &text, Answer answer);

    // A text question (askText): answered Ok with `reply`, or Cancel.
    ScriptedPrompter &expectText(const QString &caption, const QString &text, Answer answer,
                                 const QString &reply = QString());

    Answer show(const Prompt &prompt) override;

    // Fails the test for every expected prompt still queued, and forgets them. True when every
    // expected prompt came and nothing unexpected did.
    bool done();
    const QList<Prompt> &seen() const { return m_seen; }
    QStringList failures() const { return m_failures; }

private:
    void fail(const QString &what);

    QList<Expect> m_queue;
    QList<Prompt> m_seen;
    QStringList m_failures;
};

// Use in a test function: QVERIFY_PROMPTS(prompter); checks now that every expected prompt came
// and ends the test function when anything went wrong (the failures are reported already).
#define QVERIFY_PROMPTS(p)                                                                         \
    do {                                                                                           \
        if (!(p).done())                                                                           \
            return;                                                                                \
    } while (false)
