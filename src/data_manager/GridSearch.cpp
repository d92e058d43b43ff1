#include "data_manager/GridSearch.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/EngineError.h"
#include "data/engine/FieldValue.h"
#include "data/engine/Table.h"
#include "data/fDM.h"
#include "data_manager/TableGridModel.h"

const QString GridSearch::NoMatches = QStringLiteral("No matches found.");

bool GridSearch::holds(const QString &value, const QString &text, bool matchCase)
{
    return value.contains(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString GridSearch::replacedFirst(const QString &value, const QString &text,
                                  const QString &replacement)
{
    if (text.isEmpty())
        return value;
    const qsizetype at = value.indexOf(text, 0, Qt::CaseInsensitive);
    if (at < 0)
        return value;
    return value.left(at) + replacement + value.mid(at + text.size());
}

QString GridSearch::replacedAll(const QString &value, const QString &text,
                                const QString &replacement)
{
    if (text.isEmpty())
        return value;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = value.indexOf(text, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += value.mid(from, at - from) + replacement;
        from = at + text.size();
    }
    return out + value.mid(from);
}

int GridSearch::findNext(int current, int rowCount, const QString &text, bool down, bool matchCase,
                         const RowText &rowText, Prompter &prompter)
{
    const int step = down ? 1 : -1;
    int row = current;
    if (m_continues)
        row += step;
    int found = -1;
    for (; row >= 0 && row < rowCount; row += step) {
        if (holds(rowText(row), text, matchCase)) {
            found = row;
            break;
        }
    }
    if (found < 0)
        prompter.information(TranslateText(NoMatches));
    m_continues = true;
    return found;
}

namespace {

// Reads the searched field of every row at once and says where the step starts: the data set's
// current row, found again by its identity.
int startOfStep(TableGridModel &model, int column)
{
    DataSet *ds = model.dataSet();
    ds->readField(model.fieldOfColumn(column));
    const int n = ds->recordCount();
    const int at = ds->positionOf(ds->currentRowRef());
    return n == 0 ? 0 : std::max(at, 0);
}

} // namespace

bool GridSearch::findNext(TableGridModel &model, int column, const QString &text, bool down,
                          bool matchCase, Prompter &prompter)
{
    DataSet *ds = model.dataSet();
    if (!ds || !ds->isOpen())
        return false;
    const int start = startOfStep(model, column);
    const int found = findNext(
        start, ds->recordCount(), text, down, matchCase,
        [&model, column](int row) { return model.displayText(row, column); }, prompter);
    if (found < 0)
        return false; // never moved: still on the row the step started on
    return ds->moveToRow(ds->rowRefAt(found));
}

bool GridSearch::replaceNext(TableGridModel &model, int column, const QString &text,
                             const QString &replacement, Prompter &prompter)
{
    m_continues = false;
    DataSet *ds = model.dataSet();
    if (!ds || !ds->isOpen())
        return false;
    if (!model.isPasswordColumn(column) && !text.isEmpty()) {
        const int start = startOfStep(model, column);
        const int n = ds->recordCount();
        for (int row = start; row < n; ++row) {
            const QString shown = model.displayText(row, column);
            if (!holds(shown, text))
                continue;
            m_continues = true;
            const DataSet::RowRef ref = ds->rowRefAt(row);
            try {
                model.writeRowField(ref, model.fieldOfColumn(column),
                                    replacedFirst(shown, text, replacement));
                if (auto *table = qobject_cast<Table *>(ds))
                    table->flush();
            } catch (const EngineError &e) {
                prompter.taskDialog(TranslateText(QStringLiteral("Error")),
                                    TranslateText(QStringLiteral("An error has occured")),
                                    e.message(), Prompter::Buttons::Ok, Prompter::Icon::Error);
                return false;
            }
            ds->moveToRow(ref);
            return true;
        }
    }
    // Stored passwords are hashes: there is nothing in them to replace.
    prompter.information(TranslateText(NoMatches));
    return false;
}

int GridSearch::replaceAll(TableGridModel &model, int column, const QString &text,
                           const QString &replacement, Prompter &prompter)
{
    DataSet *ds = model.dataSet();
    if (!ds || !ds->isOpen())
        return 0;
    const int field = model.fieldOfColumn(column);
    struct Change
    {
        DataSet::RowRef ref;
        QString value;
        QVariant oldValue;
        QString label;
    };
    QList<Change> changes;
    if (!model.isPasswordColumn(column) && !text.isEmpty() && field >= 0 &&
        field < ds->fieldCount()) {
        startOfStep(model, column);
        const int n = ds->recordCount();
        for (int row = 0; row < n; ++row) {
            const QString shown = model.displayText(row, column);
            if (!holds(shown, text))
                continue;
            const QString now = replacedAll(shown, text, replacement);
            if (now != shown)
                changes << Change{ds->rowRefAt(row), now, ds->valueAt(row, field),
                                  model.rowLabel(row)};
        }
    }
    if (changes.isEmpty()) {
        prompter.information(TranslateText(NoMatches));
        return 0;
    }
    const auto refuse = [&prompter](const QString &label, const QString &why) {
        prompter.error(TranslateText(QStringLiteral("Nothing was replaced: the record \"%1\" "
                                                    "would not take its new value.\n\n%2"))
                           .arg(label, why),
                       TranslateText(QStringLiteral("Error")));
        return 0;
    };

    // Every new value is checked against its field before anything is written.
    const FieldDef def = ds->fields().at(field);
    const QString column_ = ds->sourceColumn(field);
    if (column_.isEmpty() || !ds->canModify()) {
        return refuse(changes.first().label,
                      QStringLiteral("Field \"%1\" cannot be changed here.").arg(def.name));
    }
    for (const Change &c : std::as_const(changes)) {
        try {
            const QVariant v = c.value.isEmpty() ? QVariant() : QVariant(c.value);
            FieldValue::toStored(def, ds->sourceTable(), v);
            if (!v.isValid() && def.required) {
                throw EngineError(EngineCode::InvalidValue,
                                  FieldValue::requiredMessage(ds->sourceTable(), def.name));
            }
        } catch (const EngineError &e) {
            return refuse(c.label, e.message());
        }
    }

    TDM &dm = model.dataModule();
    // A renamed key asks its cascade question once, before the transaction holds the database.
    TDM::CascadeBatch batch(dm);
    QVariantList oldKeys;
    for (const Change &c : std::as_const(changes))
        oldKeys << c.oldValue;
    batch.decideRename(ds->sourceTable(), column_, oldKeys);

    const Change *current = nullptr;
    try {
        const TableGridModel::WriteScope scope(model);
        Transaction tx(dm.DB);
        for (const Change &c : std::as_const(changes)) {
            current = &c;
            if (!model.writeRowField(c.ref, field, c.value)) {
                throw EngineError(EngineCode::RowLocked,
                                  QStringLiteral("It is being edited by another user."));
            }
        }
        tx.commit();
    } catch (const EngineError &e) {
        return refuse(current ? current->label : QString(), e.message());
    }
    if (auto *table = qobject_cast<Table *>(ds))
        table->flush();
    m_continues = true;
    return int(changes.size());
}
