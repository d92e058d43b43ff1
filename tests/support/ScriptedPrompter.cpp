#include "support/ScriptedPrompter.h"

ScriptedPrompter &ScriptedPrompter::expect(Icon icon, const QString &caption, const QString &text,
                                           Answer answer)
{
    m_queue.append({icon, caption, text, answer});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectTask(Icon icon, const QString &title,
                                               const QString &mainInstruction,
                                               const QString &text, Answer answer)
{
    Expect e{icon, title, text, answer, mainInstruction, Kind::TaskDialog, true};
    m_queue.append(e);
    return *this;
}

static bool textMatches(const QString &want, const QString &got)
{
    if (want.endsWith(QLatin1Char('*')))
        return got.startsWith(want.left(want.size() - 1));
    return want == got;
}

Prompter::Answer ScriptedPrompter::show(const Prompt &prompt)
{
    m_seen.append(prompt);
    if (m_queue.isEmpty()) {
        m_failures << QStringLiteral("unexpected prompt ") + describe(prompt);
        return prompt.buttons == Buttons::Ok ? Ok : Cancel;
    }
    const Expect e = m_queue.takeFirst();
    const bool ok = e.icon == prompt.icon && e.caption == prompt.caption &&
                    textMatches(e.text, prompt.text) &&
                    e.mainInstruction == prompt.mainInstruction &&
                    (!e.checkKind || e.kind == prompt.kind);
    if (!ok) {
        Prompt want{e.kind, e.icon, prompt.buttons, e.caption, e.mainInstruction, e.text, false};
        m_failures << QStringLiteral("expected prompt ") + describe(want) +
                          QStringLiteral("\n  but got ") + describe(prompt);
    }
    return e.answer;
}

bool ScriptedPrompter::done()
{
    for (const Expect &e : m_queue) {
        Prompt want{e.kind, e.icon, Buttons::Ok, e.caption, e.mainInstruction, e.text, false};
        m_failures << QStringLiteral("expected prompt never came: ") + describe(want);
    }
    m_queue.clear();
    return m_failures.isEmpty();
}
