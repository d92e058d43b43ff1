#pragma once

#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;
class QPushButton;

// The schedule's font: family, style and size as the platform's font chooser offers them, plus
// the ink colour from the sixteen standard colours. "Apply" hands the choice over without closing
// (the signal applied()); OK closes with it, Cancel without.
class TScheduleFontDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TScheduleFontDialog(QWidget *parent = nullptr);

    void setCurrentFont(const QFont &font);
    QFont currentFont() const;
    // Windows colour values (red in the low byte). A value that is none of the sixteen stays
    // selectable as "Custom".
    void setCurrentColor(qint32 color);
    qint32 currentColor() const;

    // The sixteen colours in the order the list shows them, with their names.
    static const QList<QPair<QString, qint32>> &standardColors();

    QFontDialog *fontPicker;
    QComboBox *cboColor;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;

Q_SIGNALS:
    void applied();
};
