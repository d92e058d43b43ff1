#pragma once

#include "common/Prompter.h"

class QWidget;

// Prompts as message boxes. A task dialog shows its main instruction as the text and its text as
// the informative text, which is how a QMessageBox lays out a heading and a paragraph.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    Answer show(const Prompt &prompt) override;

private:
    QWidget *m_parent;
};
