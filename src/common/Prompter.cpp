#include "common/Prompter.h"

#include <QTextStream>

void Prompter::information(const QString &text, const QString &caption)
{
    // The values follow the order of Prompt's fields, so a field added in the middle would shift
    // those after it. The empty string is mainInstruction, and the answer is dropped because Ok is
    // the only button.
    show({Kind::Message, Icon::Information, Buttons::Ok, caption, QString(), text, false});
}

void Prompter::warning(const QString &text, const QString &caption)
{
    show({Kind::Message, Icon::Warning, Buttons::Ok, caption, QString(), text, false});
}

void Prompter::error(const QString &text, const QString &caption)
{
    show({Kind::Message, Icon::Error, Buttons::Ok, caption, QString(), text, false});
}

Prompter::Answer Prompter::askYesNo(const QString &text, const QString &caption, Icon icon,
                                    bool systemModal)
{
    return show({Kind::Question, icon, Buttons::YesNo, caption, QString(), text, systemModal});
}

Prompter::Answer Prompter::askYesNoCancel(const QString &text, const QString &caption, Icon icon,
                                          bool systemModal)
{
    return show(
        {Kind::Question, icon, Buttons::YesNoCancel, caption, QString(), text, systemModal});
}

Prompter::Answer Prompter::taskDialog(const QString &windowTitle, const QString &mainInstruction,
                                      const QString &text, Buttons buttons, Icon icon)
{
    // Nothing takes the place of a removed break: "one \r\ntwo" becomes "one two" only because of
    // the blank before it.
    QString flat = text;
    flat.remove(QLatin1Char('\r'));
    flat.remove(QLatin1Char('\n'));
    return show({Kind::TaskDialog, icon, buttons, windowTitle, mainInstruction, flat, false});
}

Prompter::Answer Prompter::askText(const QString &text, const QString &caption, QString &reply)
{
    Prompt p{Kind::TextQuestion, Icon::Question, Buttons::Ok, caption, QString(), text, false};
    p.reply = &reply;
    return show(p);
}

QString Prompter::iconName(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QStringLiteral("information");
    case Icon::Warning:
        return QStringLiteral("warning");
    case Icon::Error:
        return QStringLiteral("error");
    case Icon::Question:
        return QStringLiteral("question");
    case Icon::None:
        // None shares the final return; without a default label, compilers can warn when a new
        // icon is not handled here.
        break;
    }
    return QStringLiteral("none");
}

QString Prompter::describe(const Prompt &p)
{
    // Both values go into one arg() call, so a "%1" or "%2" inside a caption is not replaced. A
    // task dialog reads "[question] Caption / Instruction: text".
    QString s = QStringLiteral("[%1] %2").arg(iconName(p.icon), p.caption);
    if (!p.mainInstruction.isEmpty())
        s += QStringLiteral(" / ") + p.mainInstruction;
    return s + QStringLiteral(": ") + p.text;
}

Prompter::Answer ConsolePrompter::show(const Prompt &prompt)
{
    QTextStream err(stderr);
    QString line = prompt.text;
    if (!prompt.mainInstruction.isEmpty())
        line = prompt.mainInstruction + QStringLiteral(": ") + line;
    if (!prompt.caption.isEmpty())
        line = prompt.caption + QStringLiteral(": ") + line;
    err << line << Qt::endl;
    if (prompt.kind == Kind::TextQuestion)
        return Cancel; // no line can be typed here
    if (prompt.buttons == Buttons::Ok)
        return Ok;
    if (m_answer == Cancel && prompt.buttons == Buttons::YesNo)
        return No;
    return m_answer;
}
