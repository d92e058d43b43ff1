#include "data_manager/ui/RecordPages.h"

#include "common/Passwords.h"
#include "common/Prompter.h"
#include "common/Translate.h"
#include "data/engine/DataSet.h"
#include "data/engine/EngineError.h"
#include "data/engine/Query.h"
#include "data/engine/SqlText.h"
#include "data/fDM.h"
#include "data_manager/TableGridModel.h"
#include "data_manager/ui/ColorSwatch.h"
#include "data_manager/ui/DBDateTimePicker.h"
#include "data_manager/ui/fDaySelect.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

using namespace DataManagerLayout;

struct RecordPages::Editor
{
    int page = 0;
    DataManagerLayout::Editor def;
    QWidget *widget = nullptr; // the editor itself
    QToolButton *button = nullptr;

    QLineEdit *line() const { return qobject_cast<QLineEdit *>(widget); }
    QPlainTextEdit *memo() const { return qobject_cast<QPlainTextEdit *>(widget); }
    TDBDateTimePicker *picker() const { return qobject_cast<TDBDateTimePicker *>(widget); }

    // Typed and not written yet (lists, check boxes and buttons write at once).
    bool pending() const
    {
        if (def.kind == EditorKind::ReadOnly)
            return false;
        if (QLineEdit *l = line())
            return l->isModified();
        if (QPlainTextEdit *m = memo())
            return m->document()->isModified();
        if (TDBDateTimePicker *p = picker())
            return p->isPending();
        return false;
    }
    QVariant pendingValue() const
    {
        if (QLineEdit *l = line())
            return l->text();
        if (QPlainTextEdit *m = memo())
            return m->toPlainText();
        if (TDBDateTimePicker *p = picker())
            return p->date();
        return QVariant();
    }
    void setPending(bool on) const
    {
        if (QLineEdit *l = line())
            l->setModified(on);
        else if (QPlainTextEdit *m = memo())
            m->document()->setModified(on);
    }
};

using ColorSwatch::fromWindowsRgb;
using ColorSwatch::toWindowsRgb;

RecordPages::RecordPages(TDM &dm, TableGridModel &model, Prompter &prompter, QWidget *window)
    : QObject(window), m_dm(dm), m_model(model), m_prompter(prompter), m_window(window)
{
}

RecordPages::~RecordPages() = default;

QWidget *RecordPages::createPage(int page)
{
    const Page &def = pages().at(page);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tab") + def.table);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the fields; it scrolls to them
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *form = new QFormLayout(inner);
    for (const DataManagerLayout::Editor &e : def.editors) {
        auto editor = std::make_shared<Editor>();
        editor->page = page;
        editor->def = e;
        Editor *ed = editor.get();
        const QString name = def.table + QLatin1Char('_') + e.field;
        QWidget *row = nullptr;
        switch (e.kind) {
        case EditorKind::Text:
        case EditorKind::ReadOnly:
        case EditorKind::Password:
        case EditorKind::Color:
        case EditorKind::Days: {
            auto *line = new QLineEdit;
            line->setReadOnly(e.kind == EditorKind::ReadOnly);
            if (e.kind == EditorKind::Password) {
                line->setEchoMode(QLineEdit::Password);
                line->setMaxLength(kMaxPasswordLength);
            }
            editor->widget = line;
            // Enter writes at once; leaving the editor writes once the focus has settled, so
            // that a change of page posts what was typed (with its question) first.
            connect(line, &QLineEdit::returnPressed, this, [this, ed, line]() {
                if (line->isModified())
                    write(*ed, line->text());
            });
            connect(line, &QLineEdit::editingFinished, this, [this, ed]() { writeLater(*ed); });
            if (e.kind == EditorKind::Color || e.kind == EditorKind::Days) {
                auto *button = new QToolButton;
                button->setText(QStringLiteral("..."));
                button->setObjectName(QStringLiteral("btn") + name);
                editor->button = button;
                auto *box = new QWidget;
                auto *h = new QHBoxLayout(box);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(line, 1);
                h->addWidget(button);
                row = box;
                if (e.kind == EditorKind::Color) {
                    // The button shows the colour the number stands for, as it is typed.
                    button->setToolTip(QStringLiteral("Choose colour"));
                    button->setAccessibleName(QStringLiteral("Choose colour"));
                    connect(line, &QLineEdit::textChanged, button, [button](const QString &t) {
                        const auto color = ColorSwatch::colorOf(t);
                        button->setIcon(ColorSwatch::icon(color));
                        button->setToolButtonStyle(color ? Qt::ToolButtonIconOnly
                                                         : Qt::ToolButtonTextOnly);
                    });
                    connect(button, &QToolButton::clicked, this,
                            [this, ed]() { chooseColor(*ed); });
                } else {
                    button->setToolTip(QStringLiteral("Choose days"));
                    button->setAccessibleName(QStringLiteral("Choose days"));
                    connect(button, &QToolButton::clicked, this, [this, ed]() { chooseDays(*ed); });
                }
            }
            break;
        }
        case EditorKind::Lookup:
        case EditorKind::Level: {
            auto *combo = new QComboBox;
            if (e.kind == EditorKind::Level) {
                combo->addItem(QString(), QVariant());
                for (const char *level : {"A", "M", "U"})
                    combo->addItem(QLatin1String(level), QString::fromLatin1(level));
            }
            editor->widget = combo;
            connect(combo, &QComboBox::activated, this,
                    [this, ed, combo](int i) { write(*ed, combo->itemData(i)); });
            break;
        }
        case EditorKind::Memo: {
            auto *memo = new QPlainTextEdit;
            memo->setMaximumHeight(80);
            memo->setTabChangesFocus(true); // Tab goes on to the next field, as everywhere here
            editor->widget = memo;
            break;
        }
        case EditorKind::Date: {
            auto *picker = new TDBDateTimePicker;
            picker->setDataSource(&m_model);
            picker->setDataField(e.field);
            picker->setWritable(false);
            editor->widget = picker;
            break;
        }
        case EditorKind::Check: {
            auto *check = new QCheckBox;
            editor->widget = check;
            connect(check, &QCheckBox::clicked, this, [this, ed](bool on) { write(*ed, on); });
            break;
        }
        }
        editor->widget->setObjectName(QStringLiteral("edt") + name);
        editor->widget->setProperty("dataField", e.field);
        editor->widget->installEventFilter(this);
        form->addRow(e.field + QLatin1Char(':'), row ? row : editor->widget);
        // The label names the editor itself, also where a button stands beside it.
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(row ? row : editor->widget)))
            label->setBuddy(editor->widget);
        m_editors << editor;
    }
    scroll->setWidget(inner);
    return scroll;
}

void RecordPages::setBoundPage(int page)
{
    if (page != m_boundPage) {
        m_focusedField.clear();
        m_readRow = DataSet::RowRef();
    }
    m_boundPage = page;
    for (const auto &e : std::as_const(m_editors)) {
        if (TDBDateTimePicker *p = e->picker())
            p->setWritable(e->page == page);
    }
}

QWidget *RecordPages::editorFor(int page, const QString &field) const
{
    for (const auto &e : m_editors) {
        if (e->page == page && e->def.field.compare(field, Qt::CaseInsensitive) == 0)
            return e->widget;
    }
    return nullptr;
}

RecordPages::Editor *RecordPages::editorOf(const QObject *widget) const
{
    for (const auto &e : m_editors) {
        if (e->widget == widget)
            return e.get();
    }
    return nullptr;
}

QString RecordPages::focusedField() const
{
    if (!m_focusedField.isEmpty())
        return m_focusedField;
    for (const auto &e : m_editors) {
        if (e->page == m_boundPage)
            return e->def.field;
    }
    return QString();
}

void RecordPages::fillLookups(int page)
{
    for (const auto &editor : std::as_const(m_editors)) {
        if (editor->page != page || editor->def.kind != EditorKind::Lookup)
            continue;
        auto *combo = qobject_cast<QComboBox *>(editor->widget);
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(QString(), QVariant());
        try {
            // A short-lived query: it holds no table open while the window is up.
            QStringList columns;
            for (const QString &f : editor->def.lookupFields)
                columns << SqlText::quoteName(f);
            Query q(m_dm.DB);
            q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 NULLS FIRST")
                         .arg(columns.join(QStringLiteral(", ")),
                              SqlText::quoteName(editor->def.lookupTable), columns.first()));
            q.forEachRow([&](const QueryRow &r) {
                QStringList shown;
                for (int c = 0; c < columns.size(); ++c)
                    shown << r(c).toString();
                combo->addItem(shown.join(QStringLiteral("  ")), r(0));
            });
        } catch (const EngineError &e) {
            m_prompter.error(e.message(), TranslateText(QStringLiteral("Error")));
        }
    }
}

void RecordPages::read(bool dropTyped)
{
    DataSet *ds = m_model.dataSet();
    const bool open = ds && ds->isOpen();
    const bool inserting = open && ds->state() == DataSet::State::Insert;
    const int row = open && !inserting ? ds->recNo() : -1;
    const DataSet::RowRef shown =
        inserting ? DataSet::RowRef{NewRow, {}} : (open ? ds->currentRowRef() : DataSet::RowRef());
    // Typing meant for one row is never carried over to another.
    const bool keepTyped = !dropTyped && shown == m_readRow;
    // Typing meant for a row that is no longer the one shown (another copy deleted it) stays
    // with that row: writing it says the row is gone, rather than putting it into another.
    if (!dropTyped && !keepTyped && hasPending())
        return;
    m_readRow = shown;
    for (const auto &e : std::as_const(m_editors)) {
        if (e->page != m_boundPage || (keepTyped && e->pending()))
            continue;
        const int field = open ? ds->fieldIndex(e->def.field) : -1;
        QVariant v;
        if (field >= 0 && (row >= 0 || inserting))
            v = ds->value(field);
        const QSignalBlocker block(e->widget);
        switch (e->def.kind) {
        case EditorKind::Password: {
            QLineEdit *line = e->line();
            line->clear();
            line->setPlaceholderText(
                v.isValid() && !v.toString().isEmpty() ? TableGridModel::PasswordMask : QString());
            line->setModified(false);
            break;
        }
        case EditorKind::Text:
        case EditorKind::ReadOnly:
        case EditorKind::Color:
        case EditorKind::Days: {
            QString text;
            if (field >= 0 && row >= 0)
                text = m_model.displayText(row, m_model.columnOfField(field));
            else if (v.isValid())
                text = v.toString();
            e->line()->setText(text);
            e->line()->setModified(false);
            if (e->button && e->def.kind == EditorKind::Color) {
                // Blocked above: the swatch follows by hand.
                const auto color = ColorSwatch::colorOf(text);
                e->button->setIcon(ColorSwatch::icon(color));
                e->button->setToolButtonStyle(color ? Qt::ToolButtonIconOnly
                                                    : Qt::ToolButtonTextOnly);
            }
            break;
        }
        case EditorKind::Lookup:
        case EditorKind::Level: {
            auto *combo = static_cast<QComboBox *>(e->widget);
            int i = v.isValid() ? combo->findData(v) : 0;
            if (i < 0 && v.isValid()) {
                i = combo->findData(v.toString());
                if (i < 0) {
                    combo->addItem(v.toString(), v);
                    i = combo->count() - 1;
                }
            }
            combo->setCurrentIndex(std::max(i, 0));
            break;
        }
        case EditorKind::Memo:
            e->memo()->setPlainText(v.toString());
            e->memo()->document()->setModified(false);
            break;
        case EditorKind::Date:
            e->picker()->readField();
            break;
        case EditorKind::Check:
            static_cast<QCheckBox *>(e->widget)->setChecked(v.isValid() && v.toBool());
            break;
        }
    }
}

void RecordPages::write(Editor &editor, const QVariant &value)
{
    if (editor.page != m_boundPage)
        return;
    DataSet *ds = m_model.dataSet();
    const int field = ds && ds->isOpen() ? ds->fieldIndex(editor.def.field) : -1;
    if (field < 0 || m_readRow.isNull()) {
        read(true);
        return;
    }
    // Still marked as typed while it is written: the rows read again meanwhile leave it alone.
    // It goes to the row the editors were filled from, never to one that took its place.
    bool refused = false;
    if (m_readRow.id == NewRow)
        m_model.writeField(m_model.insertRow(), field, value, &refused);
    else
        m_model.writeField(m_readRow, field, value, &refused);
    if (refused && (editor.line() || editor.memo())) {
        // What was typed stays, and the focus with it, until it is mended or cancelled.
        QWidget *w = editor.widget;
        QTimer::singleShot(0, w, [w]() {
            if (w->isVisible())
                w->setFocus();
        });
        return;
    }
    editor.setPending(false);
    read();
}

void RecordPages::writeLater(Editor &editor)
{
    if (!editor.pending())
        return;
    Editor *e = &editor;
    QTimer::singleShot(0, editor.widget, [this, e]() {
        if (e->pending() && e->page == m_boundPage)
            write(*e, e->pendingValue());
    });
}

bool RecordPages::hasPending() const
{
    for (const auto &e : m_editors) {
        if (e->page == m_boundPage && e->pending())
            return true;
    }
    return false;
}

void RecordPages::writePending()
{
    DataSet *ds = m_model.dataSet();
    if (!ds || !ds->isOpen() || m_readRow.isNull())
        return;
    bool wrote = false;
    for (const auto &e : std::as_const(m_editors)) {
        if (e->page != m_boundPage || !e->pending())
            continue;
        const int field = ds->fieldIndex(e->def.field);
        if (field < 0)
            continue;
        try {
            if (m_readRow.id == NewRow)
                m_model.setRowField(m_model.insertRow(), field, e->pendingValue());
            else
                m_model.writeRowField(m_readRow, field, e->pendingValue());
        } catch (const EngineError &err) {
            throw EngineError(err.code(), err.message(),
                              err.field().isEmpty() ? e->def.field : err.field());
        } catch (const std::exception &err) {
            throw EngineError(EngineCode::General, QString::fromLocal8Bit(err.what()),
                              e->def.field);
        }
        e->setPending(false);
        if (TDBDateTimePicker *p = e->picker())
            p->readField();
        wrote = true;
    }
    if (wrote)
        read();
}

bool RecordPages::focusField(const QString &field)
{
    QWidget *w = editorFor(m_boundPage, field);
    if (!w)
        return false;
    w->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->selectAll();
    return true;
}

bool RecordPages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (Editor *e = editorOf(watched); e && e->page == m_boundPage)
            m_focusedField = e->def.field;
    } else if (event->type() == QEvent::FocusOut) {
        if (Editor *e = editorOf(watched); e && e->memo())
            writeLater(*e);
    }
    return QObject::eventFilter(watched, event);
}

void RecordPages::chooseColor(Editor &editor)
{
    DataSet *ds = m_model.dataSet();
    if (!ds || !ds->isOpen() || editor.page != m_boundPage)
        return;
    const QColor initial = fromWindowsRgb(ds->value(editor.def.field).toLongLong());
    const QColor chosen = QColorDialog::getColor(initial, m_window);
    if (!chosen.isValid())
        return;
    write(editor, toWindowsRgb(chosen));
}

void RecordPages::chooseDays(Editor &editor)
{
    DataSet *ds = m_model.dataSet();
    if (!ds || !ds->isOpen() || editor.page != m_boundPage)
        return;
    TfrmDaySelect dialog(m_window);
    dialog.setDays(editor.line()->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    write(editor, dialog.days());
}
