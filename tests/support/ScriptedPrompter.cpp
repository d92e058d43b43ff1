#include "support/ScriptedPrompter.h"

#include <QTest>

ScriptedPrompter::~ScriptedPrompter()
{
    // A test that failed already has said what went wrong; what it then never asked follows
    // from that.
    if (!m_queue.isEmpty() && !(QTest::currentTestFunction() && QTest::currentTestFailed()))
        done();
}

ScriptedPrompter &ScriptedPrompter::expect(Icon icon, const QString &caption, const QString &text,
                                           Answer answer)
{
    // The main instruction stays empty but is still compared, so a prompt that has one does not
    // match.
    m_queue.append({icon, caption, text, answer});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectTask(Icon icon, const QString &title,
                                               const QString &mainInstruction, const QString &text,
                                               Answer answer)
{
    Expect e{icon, title, text, answer, mainInstruction, Kind::TaskDialog, true};
    m_queue.append(e);
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectText(const QString &caption, const QString &text,
                                               Answer answer, const QString &reply)
{
    Expect e{Icon::Question, caption, text, answer, QString(), Kind::TextQuestion, true};
    e.reply = reply;
    m_queue.append(e);
    return *this;
}

static bool textMatches(const QString &want, const QString &got)
{
    // "Sorry*" matches "Sorry, too late", and "*" alone matches any text.
    if (want.endsWith(QLatin1Char('*')))
        return got.startsWith(want.left(want.size() - 1));
    return want == got;
}

void ScriptedPrompter::fail(const QString &what)
{
    m_failures << what;
    const QByteArray message = QByteArrayLiteral("ScriptedPrompter: ") + what.toUtf8();
    if (!QTest::currentTestFunction()) {
        // No test function to fail (a fixture that outlived the run): end the executable, so
        // that the fault cannot pass unnoticed.
        qFatal("%s", message.constData());
    }
    // qFail() records the failure and returns, so show() must still give its caller an answer.
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

Prompter::Answer ScriptedPrompter::show(const Prompt &prompt)
{
    m_seen.append(prompt);
    if (m_queue.isEmpty()) {
        fail(QStringLiteral("unexpected prompt ") + describe(prompt));
        return prompt.buttons == Buttons::Ok && prompt.kind != Kind::TextQuestion ? Ok : Cancel;
    }
    const Expect e = m_queue.takeFirst();
    // A text question is answered only by an expected one.
    const bool kindOk =
        e.checkKind || prompt.kind == Kind::TextQuestion ? e.kind == prompt.kind : true;
    const bool ok = e.icon == prompt.icon && e.caption == prompt.caption &&
                    textMatches(e.text, prompt.text) &&
                    e.mainInstruction == prompt.mainInstruction && kindOk;
    if (!ok) {
        Prompt want{e.kind, e.icon, prompt.buttons, e.caption, e.mainInstruction, e.text, false};
        fail(QStringLiteral("expected prompt ") + describe(want) + QStringLiteral("\n  but got ") +
             describe(prompt));
        return prompt.kind == Kind::TextQuestion ? Cancel : e.answer;
    }
    if (prompt.kind == Kind::TextQuestion && prompt.reply && e.answer == Ok)
        *prompt.reply = e.reply;
    return e.answer;
}

bool ScriptedPrompter::done()
{
    // Emptied before reporting, so that a second call, from the destructor say, does not report
    // them again.
    const QList<Expect> left = m_queue;
    m_queue.clear();
    for (const Expect &e : left) {
        Prompt want{e.kind, e.icon, Buttons::Ok, e.caption, e.mainInstruction, e.text, false};
        fail(QStringLiteral("expected prompt never came: ") + describe(want));
    }
    return m_failures.isEmpty();
}
