#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

// The "Tip of the Day" window: a light bulb, "Did you know...", one tip, "OK", "&Next Tip" and
// "Show Tips at Startup". It holds its own copy of the tips and the index of the current one.
class TTipOfTheDayForm : public QDialog
{
    Q_OBJECT

public:
    explicit TTipOfTheDayForm(QWidget *parent = nullptr);

    void setTips(const QStringList &tips) { m_tips = tips; }
    const QStringList &tips() const { return m_tips; }
    quint16 index() const { return m_index; }
    void setIndex(quint16 index);

    // Advances to the next tip (tip 1 after the last) and shows it.
    void NextTip();
    // "OK" (and Escape): the next start begins with the tip after the one seen last.
    void OKButtonClick();

    QLabel *Tip = nullptr;
    QCheckBox *ShowOnStartup = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *NextTipButton = nullptr;

public Q_SLOTS:
    void reject() override; // Escape answers as "OK" does

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showTip();

    QStringList m_tips;
    quint16 m_index = 0;
};
