#pragma once

#include <QString>

// How logic talks to the user. Core code never opens a message box itself: it asks its Prompter,
// which the program implements with message boxes, rostavo-cli with the console and tests with a
// scripted list of expected prompts.
class Prompter
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Kind { Message, Question, TaskDialog, TextQuestion };
    // The system's numbers for the button pressed; callers compare against them.
    enum Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    struct Prompt
    {
        Kind kind = Kind::Message;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        QString caption;         // window title
        QString mainInstruction; // task dialog only
        QString text;
        bool systemModal = false;
        // A text question: the line typed, when answered Ok (left as it is otherwise).
        QString *reply = nullptr;
    };

    virtual ~Prompter() = default;

    // Shows one prompt and returns the button pressed.
    virtual Answer show(const Prompt &prompt) = 0;

    void information(const QString &text, const QString &caption = QString());
    void warning(const QString &text, const QString &caption = QString());
    void error(const QString &text, const QString &caption = QString());
    Answer askYesNo(const QString &text, const QString &caption, Icon icon = Icon::Question,
                    bool systemModal = false);
    Answer askYesNoCancel(const QString &text, const QString &caption, Icon icon = Icon::Question,
                          bool systemModal = false);
    // The task-dialog form: line breaks are removed from the text, as the system dialog shows it
    // on one flowing paragraph. Buttons are Ok or YesNo.
    Answer taskDialog(const QString &windowTitle, const QString &mainInstruction,
                      const QString &text, Buttons buttons, Icon icon);
    // A question answered with a line of text: Ok with the line in `reply`, or Cancel. A prompter
    // that cannot take a line (rostavo-cli) answers Cancel.
    Answer askText(const QString &text, const QString &caption, QString &reply);

    static QString iconName(Icon icon);
    static QString describe(const Prompt &prompt);
};

// For headless commands: messages go to standard error, every question gets a fixed answer.
class ConsolePrompter : public Prompter
{
public:
    explicit ConsolePrompter(Answer questionAnswer = No) : m_answer(questionAnswer) {}
    Answer show(const Prompt &prompt) override;
    void setQuestionAnswer(Answer a) { m_answer = a; }

private:
    Answer m_answer;
};
