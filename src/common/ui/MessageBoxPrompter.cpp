#include "common/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QCursor>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// A prompt waits for the user, so the user must not see the busy cursor of the work that asked:
// while the box is up the normal cursor shows, and the work's cursor comes back after it.
class NormalCursorWhileAsking
{
public:
    NormalCursorWhileAsking() : m_busy(QApplication::overrideCursor() != nullptr)
    {
        if (m_busy)
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~NormalCursorWhileAsking()
    {
        if (m_busy)
            QApplication::restoreOverrideCursor();
    }
    NormalCursorWhileAsking(const NormalCursorWhileAsking &) = delete;
    NormalCursorWhileAsking &operator=(const NormalCursorWhileAsking &) = delete;

private:
    bool m_busy;
};

} // namespace

Prompter::Answer MessageBoxPrompter::show(const Prompt &prompt)
{
    const NormalCursorWhileAsking normalCursor;
    if (prompt.kind == Kind::TextQuestion) {
        bool ok = false;
        const QString line = QInputDialog::getText(
            m_parent,
            prompt.caption.isEmpty() ? QApplication::applicationDisplayName() : prompt.caption,
            prompt.text, QLineEdit::Normal, prompt.reply ? *prompt.reply : QString(), &ok);
        if (!ok)
            return Cancel;
        if (prompt.reply)
            *prompt.reply = line;
        return Ok;
    }
    QMessageBox box(m_parent);
    switch (prompt.icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        break;
    }
    box.setWindowTitle(prompt.caption.isEmpty() ? QApplication::applicationDisplayName()
                                                : prompt.caption);
    if (prompt.kind == Kind::TaskDialog && !prompt.mainInstruction.isEmpty()) {
        box.setText(prompt.mainInstruction);
        box.setInformativeText(prompt.text);
    } else {
        box.setText(prompt.text);
    }
    switch (prompt.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    if (prompt.systemModal)
        box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    case QMessageBox::Ok:
        return Ok;
    default:
        break;
    }
    // Closing the box with Escape or the title bar's close button counts as its "no" answer.
    return prompt.buttons == Buttons::YesNo ? No : (prompt.buttons == Buttons::Ok ? Ok : Cancel);
}
