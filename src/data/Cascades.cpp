// The data module's cascades: what a deleted row or a renamed key does to the rows that refer to
// it, and the edit-error answers every data set shares.

#include "data/fDM.h"

#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/FieldValue.h"
#include "data/engine/SqlText.h"

#include <QScopedValueRollback>

#include <optional>
#include <utility>

// One key of the business and every place that holds it. A deleted key's linked rows are deleted
// (a linked table with a key of its own takes its own links along first) or, for a reference that
// may be empty, cleared; a renamed key is written into every link. Whether to ask at all is
// decided by all links together: any linked row asks.
struct TDM::CascadeRule
{
    struct Link
    {
        const char *table;
        const char *field;
        bool deleteRows; // false: the field is cleared
    };
    const char *table;
    const char *key;
    QList<Link> links;
    const char *deleteQuestion;
    const char *renameQuestion;
    const char *taken; // the refusal when another row holds the new key (%1)
};

const QList<TDM::CascadeRule> &TDM::cascadeRules()
{
    static const QList<CascadeRule> rules{
        {"Employees",
         "EmployeeID",
         {{"ScheduledEmployees", "EmployeeID", true},
          {"EmployeeTime", "EmployeeID", true},
          {"Exceptions", "EmployeeID", true},
          {"Messages", "EmployeeID", true},
          {"EmployeesAvailable", "EmployeeID", true},
          {"Employees", "Manager", false},
          {"Schedules", "Manager", false},
          {"Shifts", "Manager", false}},
         "Do you wish to delete all records containing this employee in all linked tables as "
         "well?",
         "Do you wish to change this employee in all linked tables as well?",
         "There is already an employee with the ID \"%1\". Choose another ID; nothing was "
         "changed."},
        {"Categories",
         "Category",
         {{"Employees", "Category", true}, {"Schedules", "Category", true}},
         "Do you wish to delete all records containing this category in all linked tables as "
         "well?",
         "Do you wish to change this category in all linked tables as well?",
         "There is already a category named \"%1\". Choose another name; nothing was changed."},
        {"Schedules",
         "ScheduleID",
         {{"ScheduledEmployees", "ScheduleID", true}, {"Exceptions", "ScheduleID", true}},
         "Do you wish to delete all records containing this schedule in all linked tables as "
         "well?",
         "Do you wish to change this schedule in all linked tables as well?",
         "There is already a schedule with the number %1. Choose another number; nothing was "
         "changed."},
        {"Shifts",
         "Shift",
         {{"Schedules", "Shift", true}},
         "Do you wish to delete all records containing this shift in all linked tables as well?",
         "Do you wish to change this shift in all linked tables as well?",
         "There is already a shift named \"%1\". Choose another name; nothing was changed."},
    };
    return rules;
}

QList<TDM::Link> TDM::cascadeLinks()
{
    QList<Link> links;
    for (const CascadeRule &rule : cascadeRules()) {
        for (const CascadeRule::Link &l : rule.links)
            links << Link{QLatin1String(rule.table), QLatin1String(rule.key),
                          QLatin1String(l.table), QLatin1String(l.field), l.deleteRows};
    }
    return links;
}

const TDM::CascadeRule *TDM::ruleFor(const QString &table)
{
    for (const CascadeRule &rule : cascadeRules()) {
        if (table.compare(QLatin1String(rule.table), Qt::CaseInsensitive) == 0)
            return &rule;
    }
    return nullptr;
}

// --- Edit conflicts ---

DataSet::EditAction TDM::tblCategoriesEditError(DataSet &dataSet, const EngineError &error)
{
    switch (error.code()) {
    case EngineCode::RowChanged:
        prompter().information(
            TranslateText(QStringLiteral("The record you are trying to edit has been modified "
                                         "sinceit was last retrieved, the record will now be "
                                         "refreshed.")),
            TranslateText(QStringLiteral("Information")));
        dataSet.refresh();
        return DataSet::EditAction::Retry;
    case EngineCode::RowLocked:
    case EngineCode::RowUnlockFailed:
        return prompter().askYesNo(
                   TranslateText(QStringLiteral("The record you are trying to edit is currently "
                                                "locked,do you want to try to edit this record "
                                                "again?")),
                   TranslateText(QStringLiteral("Confirmation"))) == Prompter::Yes
                   ? DataSet::EditAction::Retry
                   : DataSet::EditAction::Abort;
    default:
        prompter().error(error.message(), TranslateText(QStringLiteral("Error")));
        return DataSet::EditAction::Abort;
    }
}

// --- Rules on data sets ---

void TDM::attachRules(DataSet &dataSet)
{
    DataSet *ds = &dataSet;
    ds->setEditErrorHandler(
        [this](DataSet &d, const EngineError &e) { return tblCategoriesEditError(d, e); });
    for (const QMetaObject::Connection &c : m_ruleConnections.take(ds))
        disconnect(c);
    m_pendingCascades.remove(ds);

    const CascadeRule *rule = ruleFor(ds->sourceTable());
    if (auto *table = qobject_cast<Table *>(ds))
        rule = ruleFor(table->tableName());
    if (!rule) {
        ds->setBeforeDeleteHandler({});
        ds->setDeleteLinkedHandler({});
        ds->setFieldChangedHandler({});
        return;
    }
    ds->setBeforeDeleteHandler([this, rule](DataSet &d) {
        m_pendingDelete.clear();
        const QScopedValueRollback<bool> defer(m_deferDelete, true);
        deleteCascade(*rule, d);
    });
    ds->setDeleteLinkedHandler([this](DataSet &) {
        const QList<Statement> pending = std::exchange(m_pendingDelete, {});
        executeStatements(pending);
    });
    ds->setFieldChangedHandler([this, rule](DataSet &d, const QString &field) {
        if (d.sourceColumn(d.fieldIndex(field))
                .compare(QLatin1String(rule->key), Qt::CaseInsensitive) != 0)
            return;
        // Each change of the key decides afresh; its statements wait for the row's post.
        m_pendingCascades.remove(&d);
        const QScopedValueRollback<const DataSet *> defer(m_deferFor, &d);
        renameCascade(*rule, d);
    });
    QList<QMetaObject::Connection> &connections = m_ruleConnections[ds];
    connections << connect(ds, &DataSet::stateChanged, this,
                           [this, ds]() { rowStateChanged(*ds); });
    connections << connect(ds, &DataSet::currentChanged, this,
                           [this, ds]() { rowCurrentChanged(*ds); });
    connections << connect(ds, &QObject::destroyed, this, [this, ds]() {
        m_pendingCascades.remove(ds);
        m_leftEdit.remove(ds);
        m_ruleConnections.remove(ds);
    });
}

// --- Cascades ---

namespace {

QString quoted(const char *name)
{
    return SqlText::quoteName(QLatin1String(name));
}

} // namespace

bool TDM::anyLinked(const CascadeRule &rule, const QVariant &key)
{
    for (const CascadeRule::Link &l : rule.links) {
        // A row that refers to itself (an employee who is his own manager) goes with it anyway.
        const bool self = QLatin1String(l.table) == QLatin1String(rule.table);
        QString where = quoted(l.field) + QStringLiteral(" = ?");
        QVariantList values{key};
        if (self) {
            where += QStringLiteral(" AND ") + quoted(rule.key) + QStringLiteral(" <> ?");
            values << key;
        }
        const QVariant found =
            Query(DB,
                  QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2) THEN 1 ELSE "
                                 "0 END")
                      .arg(quoted(l.table), where),
                  values)
                .firstValue();
        if (found.toInt() != 0)
            return true;
    }
    return false;
}

// The statements that take a deleted key's linked rows along, in order: the rows of a linked
// table with links of its own (the employees of a category) take theirs first, found by the
// same condition; `ownKey` (set for the row being deleted) keeps that row out of the clearing of
// its own table, since its delete checks it is unchanged.
QList<TDM::Statement> TDM::deleteStatements(const CascadeRule &rule, const QString &condition,
                                            const QVariantList &values, const QVariant &ownKey)
{
    QList<Statement> out;
    for (const CascadeRule::Link &l : rule.links) {
        const QString where = quoted(l.field) + QLatin1Char(' ') + condition;
        if (!l.deleteRows) {
            Statement s{QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3")
                            .arg(quoted(l.table), quoted(l.field), where),
                        values};
            if (ownKey.isValid() && QLatin1String(l.table) == QLatin1String(rule.table)) {
                s.sql += QStringLiteral(" AND ") + quoted(rule.key) + QStringLiteral(" <> ?");
                s.values << ownKey;
            }
            out << s;
            continue;
        }
        if (const CascadeRule *sub = ruleFor(QLatin1String(l.table))) {
            out << deleteStatements(*sub,
                                    QStringLiteral("IN (SELECT %1 FROM %2 WHERE %3)")
                                        .arg(quoted(sub->key), quoted(l.table), where),
                                    values, QVariant());
        }
        out << Statement{QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(l.table), where),
                         values};
    }
    return out;
}

QList<TDM::Statement> TDM::renameStatements(const CascadeRule &rule, const QVariant &oldKey,
                                            const QVariant &newKey)
{
    QList<Statement> out;
    for (const CascadeRule::Link &l : rule.links) {
        Statement s{QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                        .arg(quoted(l.table), quoted(l.field)),
                    {newKey, oldKey}};
        // The renamed row itself is written by its own post (which checks it is unchanged).
        if (QLatin1String(l.table) == QLatin1String(rule.table)) {
            s.sql += QStringLiteral(" AND ") + quoted(rule.key) + QStringLiteral(" <> ?");
            s.values << oldKey;
        }
        out << s;
    }
    return out;
}

void TDM::deleteCascade(const CascadeRule &rule, DataSet &ds)
{
    const QVariant key = ds.sourceValue(QLatin1String(rule.key));
    if (!key.isValid() || !anyLinked(rule, key))
        return; // nothing refers to an empty key
    if (!askCascade(rule, false))
        return;
    runStatements(deleteStatements(rule, QStringLiteral("= ?"), {key}, key));
}

void TDM::renameCascade(const CascadeRule &rule, DataSet &ds)
{
    const int keyIndex = ds.fieldOfSourceColumn(QLatin1String(rule.key));
    if (keyIndex < 0)
        return;
    const QString keyField = ds.fields().at(keyIndex).name;
    refuseTakenKey(ds, rule, keyField);
    const QVariant oldKey = ds.oldValue(keyField);
    const QVariant newKey = ds.value(keyField);
    if (!oldKey.isValid())
        return;
    PendingCascade pending{{}, {}, keyField, oldKey, newKey};
    // The row's own reference to its key (an employee who is his own manager) is part of the
    // row: it follows the key, asked or not. Shown, it changes with the row's post; not shown,
    // right after it.
    for (const CascadeRule::Link &l : rule.links) {
        if (QLatin1String(l.table) != QLatin1String(rule.table))
            continue;
        const int own = ds.fieldOfSourceColumn(QLatin1String(l.field));
        if (own >= 0) {
            if (FieldValue::same(FieldValue::bindable(ds.oldValue(ds.fields().at(own).name)),
                                 FieldValue::bindable(oldKey)))
                ds.setValue(own, newKey);
        } else {
            pending.afterPost << Statement{
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND "
                               "%2 = ?")
                    .arg(quoted(rule.table), quoted(l.field), quoted(rule.key)),
                {newKey, newKey, oldKey}};
        }
    }
    if (anyLinked(rule, oldKey) && askCascade(rule, true))
        pending.statements = renameStatements(rule, oldKey, newKey);
    if (pending.statements.isEmpty() && pending.afterPost.isEmpty())
        return;
    if (m_deferFor) {
        m_pendingCascades.insert(m_deferFor, pending);
        return;
    }
    executeStatements(pending.statements + pending.afterPost);
}

void TDM::refuseTakenKey(DataSet &ds, const CascadeRule &rule, const QString &keyField)
{
    // The post would fail on the key only after the cascade had handed the renamed row's linked
    // rows to the row that holds the key already.
    const QVariant newValue = ds.value(keyField);
    if (!newValue.isValid() || newValue == ds.oldValue(keyField))
        return; // back to the row's own key
    const bool taken = Query(DB,
                             QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                 .arg(quoted(rule.table), quoted(rule.key)),
                             {newValue})
                           .firstValue()
                           .toInt() > 0;
    if (taken)
        throw EngineError(EngineCode::KeyViolation,
                          TranslateText(QLatin1String(rule.taken)).arg(newValue.toString()),
                          keyField);
}

bool TDM::askCascade(const CascadeRule &rule, bool rename)
{
    const QPair<const CascadeRule *, bool> which(&rule, rename);
    if (m_batchDepth > 0 && m_batchAnswers.contains(which))
        return m_batchAnswers.value(which);
    const QString question = QLatin1String(rename ? rule.renameQuestion : rule.deleteQuestion);
    const bool yes =
        prompter().askYesNo(TranslateText(question), TranslateText(QStringLiteral("Confirmation")),
                            Prompter::Icon::Question, true) == Prompter::Yes;
    if (m_batchDepth > 0)
        m_batchAnswers.insert(which, yes);
    // A failed safety backup is not reported and does not stop the cascade.
    if (yes)
        BackupData(true);
    return yes;
}

void TDM::runStatements(const QList<Statement> &statements)
{
    if (m_deferDelete) {
        m_pendingDelete = statements;
        return;
    }
    executeStatements(statements);
}

void TDM::executeStatements(const QList<Statement> &statements)
{
    // All of a cascade or none: a statement that fails leaves the linked tables as they were.
    std::optional<Transaction> tx;
    if (!DB.inTransaction())
        tx.emplace(DB);
    for (const Statement &s : statements)
        Query(DB, s.sql, s.values).execute();
    if (tx)
        tx->commit();
}

// --- Many rows, one question ---

TDM::CascadeBatch::CascadeBatch(TDM &dm) : m_dm(dm)
{
    ++m_dm.m_batchDepth;
}

TDM::CascadeBatch::~CascadeBatch()
{
    if (--m_dm.m_batchDepth == 0)
        m_dm.m_batchAnswers.clear();
}

void TDM::CascadeBatch::decideRename(const QString &table, const QString &column,
                                     const QVariantList &keys)
{
    const CascadeRule *rule = ruleFor(table);
    if (!rule || column.compare(QLatin1String(rule->key), Qt::CaseInsensitive) != 0)
        return;
    for (const QVariant &key : keys) {
        if (key.isValid() && m_dm.anyLinked(*rule, key)) {
            m_dm.askCascade(*rule, true);
            return;
        }
    }
}

// --- A rename cascade and the post of its row, together ---

bool TDM::hasPendingCascade(const DataSet &dataSet) const
{
    return m_pendingCascades.contains(&dataSet);
}

void TDM::postRecord(DataSet &dataSet)
{
    if (!m_pendingCascades.contains(&dataSet)) {
        dataSet.post();
        return;
    }
    const PendingCascade cascade = m_pendingCascades.value(&dataSet);
    m_postingRecord = true;
    try {
        std::optional<Transaction> tx;
        if (!DB.inTransaction())
            tx.emplace(DB);
        executeStatements(cascade.statements);
        dataSet.post();
        executeStatements(cascade.afterPost);
        if (tx)
            tx->commit();
    } catch (...) {
        m_postingRecord = false;
        // Still editing: the next post tries the cascade again.
        if (dataSet.state() == DataSet::State::Edit)
            m_pendingCascades.insert(&dataSet, cascade);
        throw;
    }
    m_postingRecord = false;
    m_pendingCascades.remove(&dataSet);
}

void TDM::rowStateChanged(DataSet &dataSet)
{
    if (m_postingRecord || dataSet.state() == DataSet::State::Edit ||
        !m_pendingCascades.contains(&dataSet))
        return;
    if (!dataSet.isOpen()) {
        m_pendingCascades.remove(&dataSet);
        return;
    }
    m_leftEdit.insert(&dataSet);
}

void TDM::rowCurrentChanged(DataSet &dataSet)
{
    if (!m_leftEdit.remove(&dataSet) || !m_pendingCascades.contains(&dataSet))
        return;
    const PendingCascade cascade = m_pendingCascades.take(&dataSet);
    // Posted without postRecord (the row now carries the new key): the linked rows follow it at
    // once rather than being left behind; its own reference to the old key is among them, since
    // the row no longer holds that key. Cancelled: nothing was changed, nothing follows.
    if (dataSet.isOpen() && dataSet.value(cascade.keyField) == cascade.newKey)
        executeStatements(cascade.statements + cascade.afterPost);
}
