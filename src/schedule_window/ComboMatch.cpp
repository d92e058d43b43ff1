#include "schedule_window/ComboMatch.h"

#include <QComboBox>
#include <QLineEdit>

void PreferExactItem(QComboBox *combo)
{
    // The combo box connects its own look-up when it is given the edit; connected first, this
    // one has chosen the exact item by then, and the combo box's look-up finds nothing to do.
    auto *edit = new QLineEdit(combo);
    QObject::connect(edit, &QLineEdit::editingFinished, combo, [combo, edit]() {
        const int exact = combo->findText(edit->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (exact >= 0 && exact != combo->currentIndex())
            combo->setCurrentIndex(exact);
    });
    combo->setLineEdit(edit);
}
