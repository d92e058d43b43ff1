#include "scheduling/ui/fExplanation.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmExplanation::TfrmExplanation(const QString &caption, const QString &heading,
                                 const QList<PlacementExplanation::Section> &sections,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExplanation"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);

    lblHeading = new QLabel(heading, this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    layout->addWidget(lblHeading);

    tvExplanation = new QTreeWidget(this);
    tvExplanation->setAccessibleName(heading);
    tvExplanation->setObjectName(QStringLiteral("tvExplanation"));
    tvExplanation->setHeaderHidden(true);
    tvExplanation->setColumnCount(1);
    tvExplanation->setSelectionMode(QAbstractItemView::SingleSelection);
    tvExplanation->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (const PlacementExplanation::Section &section : sections) {
        auto *top = new QTreeWidgetItem(tvExplanation, QStringList{section.title});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        for (const QString &line : section.lines)
            new QTreeWidgetItem(top, QStringList{line});
    }
    tvExplanation->expandAll();
    layout->addWidget(tvExplanation, 1);

    btnClose = new QDialogButtonBox(QDialogButtonBox::Close, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->button(QDialogButtonBox::Close)->setDefault(true); // Enter closes it
    connect(btnClose, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(btnClose);

    resize(640, 480);
}

QString TfrmExplanation::text() const
{
    QStringList out{lblHeading->text()};
    // Walks the two levels the constructor builds. Heading H and section Mon with line A give "H",
    // "Mon" and "  A" on three lines, without a final line break.
    for (int i = 0; i < tvExplanation->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tvExplanation->topLevelItem(i);
        out << top->text(0);
        for (int j = 0; j < top->childCount(); ++j)
            out << QStringLiteral("  ") + top->child(j)->text(0);
    }
    return out.join(QLatin1Char('\n'));
}
