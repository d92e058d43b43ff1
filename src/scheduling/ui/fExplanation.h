#pragma once

#include "scheduling/PlacementExplanation.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QTreeWidget;

// Shows a placement explanation: a heading, and its sections as a tree (a day or a schedule,
// with one line per schedule or employee under it), every section open. Read-only.
class TfrmExplanation : public QDialog
{
    Q_OBJECT

public:
    TfrmExplanation(const QString &caption, const QString &heading,
                    const QList<PlacementExplanation::Section> &sections,
                    QWidget *parent = nullptr);

    // The shown text: the heading, then each section's title and its lines indented.
    QString text() const;

    QLabel *lblHeading;
    QTreeWidget *tvExplanation;
    QDialogButtonBox *btnClose;
};
