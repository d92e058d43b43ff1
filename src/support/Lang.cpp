/*
 * Writes the texts of a language file into the properties of live window objects. Translate reads
 * the file and hands each key to applyKey, which splits it, finds the object through
 * FindComponent, lets OnTranslate change the value and passes it to setTranslatedProperty. That
 * function tries item lists first, then the geometry names, then a Qt property found through the
 * meta-object. A key whose object or property is not found is skipped without a message, so the
 * remaining keys still apply. LanguageFile, Properties and the separator have to be set before the
 * keys are applied.
 */
#include "support/Lang.h"

#include "support/logic/LangCore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QWidget>

#include <exception>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The first object below `parent` of that name, nearer ones first.
QObject *findBelow(QObject *parent, const QString &name)
{
    // Searches breadth first: a whole level is checked before the one below it. Of two controls
    // with the same name the less deeply nested one wins, and on one level the earlier one.
    QObjectList level = parent->children();
    while (!level.isEmpty()) {
        QObjectList next;
        for (QObject *child : std::as_const(level)) {
            if (sameName(child->objectName(), name))
                return child;
            next += child->children();
        }
        level = next;
    }
    return nullptr;
}

// A Qt property found by name without regard to letter case.
QMetaProperty findProperty(const QObject *object, const QString &name)
{
    // Qt's own lookup by name needs the exact letter case, so the list, inherited properties
    // included, is walked: "TOOLTIP" finds "toolTip". An invalid QMetaProperty means no match.
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (sameName(QLatin1String(p.name()), name))
            return p;
    }
    return QMetaProperty();
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The property behind "Caption": a window's title, a menu's or group box's title, else the text.
const char *captionProperty(QObject *c)
{
    // This test must come before the window test, because a QMenu is a window of its own kind and
    // would otherwise get "windowTitle".
    if (qobject_cast<QMenu *>(c) || qobject_cast<QGroupBox *>(c))
        return "title";
    if (auto *w = qobject_cast<QWidget *>(c); w && w->isWindow())
        return "windowTitle";
    if (findProperty(c, QStringLiteral("text")).isValid())
        return "text";
    if (findProperty(c, QStringLiteral("title")).isValid())
        return "title";
    // An object without this property either yields an invalid one in mappedProperty, and nothing
    // is written.
    return "windowTitle";
}

// The Qt property a translator's property name stands for, or null for the names handled
// apart (Items and the geometry).
QMetaProperty mappedProperty(QObject *c, const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("caption"))
        return findProperty(c, QLatin1String(captionProperty(c)));
    if (lower == QLatin1String("hint"))
        return findProperty(c, QStringLiteral("toolTip"));
    return findProperty(c, name);
}

// Supplies the old value for OnTranslate. "Items" on a combo box or "Width" gives an empty string,
// since neither is a readable text property.
QString currentText(QObject *c, const QString &name)
{
    const QMetaProperty p = mappedProperty(c, name);
    if (!p.isValid() || !p.isReadable() || p.metaType().id() != QMetaType::QString)
        return QString();
    return p.read(c).toString();
}

void setComboItems(QComboBox *box, const QStringList &items)
{
    // Signals are blocked so that refilling the box does not look like a choice by the user to
    // code listening to it.
    const QSignalBlocker block(box);
    const int index = box->currentIndex();
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    // The choice is kept by position, not by text. With index 2, three new entries keep it, while
    // two leave nothing selected; -1 is set explicitly because filling an emptied box can select
    // its first entry.
    box->setCurrentIndex(index < items.size() ? index : -1);
    // Clearing the box also wipes what was typed in it, so that text is put back untranslated.
    if (box->isEditable())
        box->setEditText(text);
}

void setListItems(QListWidget *list, const QStringList &items)
{
    const QSignalBlocker block(list);
    const int row = list->currentRow();
    list->clear();
    list->addItems(items);
    // A row beyond the new end is dropped and the list is left without a current row.
    if (row < items.size())
        list->setCurrentRow(row);
}

// A radio group: its buttons take the items in order; more items get new buttons, buttons left
// over are hidden (the window may still refer to them).
void setRadioItems(QGroupBox *group, const QStringList &items)
{
    // The loop runs to the longer of the two counts. Two buttons and three items create a third
    // button; three buttons and two items hide the last one.
    QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    for (qsizetype i = 0; i < qMax(buttons.size(), items.size()); ++i) {
        if (i >= items.size()) {
            buttons[i]->hide();
            continue;
        }
        if (i >= buttons.size()) {
            auto *button = new QRadioButton(group);
            if (group->layout())
                group->layout()->addWidget(button);
            buttons << button;
        }
        buttons[i]->setText(items[i]);
        // Needed for new buttons, which stay hidden when added to a group already on screen, and
        // for buttons hidden by an earlier, shorter list.
        buttons[i]->setVisible(true);
    }
}

// False means the object has no entries to set, and the caller goes on to treat "Items" as an
// ordinary property name.
bool setItems(QObject *c, const QString &value, const QString &separator)
{
    const QStringList items = LangCore::SplitListValue(value, separator);
    if (auto *box = qobject_cast<QComboBox *>(c))
        setComboItems(box, items);
    else if (auto *list = qobject_cast<QListWidget *>(c))
        setListItems(list, items);
    else if (auto *group = qobject_cast<QGroupBox *>(c))
        setRadioItems(group, items);
    else
        return false;
    return true;
}

// Handled apart because Qt's "width" and "height" properties are read-only, and widgets have no
// "left" or "top" property. True means the name was dealt with, even if nothing changed.
bool setGeometryPart(QObject *c, const QString &name, const QString &value)
{
    const QString lower = name.toLower();
    auto *w = qobject_cast<QWidget *>(c);
    if (!w || (lower != QLatin1String("left") && lower != QLatin1String("top") &&
               lower != QLatin1String("width") && lower != QLatin1String("height")))
        return false;
    const std::optional<int> n = LangCore::ParseIntegerValue(value);
    if (!n)
        return true; // no number: nothing changes
    if (lower == QLatin1String("left"))
        w->move(*n, w->y());
    else if (lower == QLatin1String("top"))
        w->move(w->x(), *n);
    else if (lower == QLatin1String("width"))
        w->resize(*n, w->height());
    else
        w->resize(w->width(), *n);
    return true;
}

void setTranslatedProperty(QObject *c, const QString &name, const QString &value,
                           const QString &separator)
{
    if (sameName(name, QStringLiteral("Items")) && setItems(c, value, separator))
        return;
    if (setGeometryPart(c, name, value))
        return;
    const QMetaProperty p = mappedProperty(c, name);
    if (!p.isValid() || !p.isWritable())
        return;
    const int type = p.metaType().id();
    if (type == QMetaType::QString) {
        p.write(c, value);
    } else if (isIntegerType(type)) {
        // The number is written as an int, and Qt converts it to the property's own integer type.
        if (const std::optional<int> n = LangCore::ParseIntegerValue(value))
            p.write(c, *n);
    } else if (type == QMetaType::QStringList) {
        p.write(c, LangCore::SplitListValue(value, separator));
    }
}

} // namespace

TLanguage::TLanguage(QObject *owner) : QObject(owner) {}

void TLanguage::SetSeparator(const QString &separator)
{
    m_separator = LangCore::NormalizedSeparator(separator);
}

QObject *TLanguage::FindComponent(const QStringList &names, QWidget *preferred)
{
    if (names.isEmpty())
        return nullptr;
    QObject *component = nullptr;
    if (preferred && sameName(preferred->objectName(), names.first())) {
        component = preferred;
    } else {
        // This list can include hidden windows, so a window need not be on screen to be
        // translated.
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->isWindow() && sameName(w->objectName(), names.first())) {
                component = w;
                break;
            }
        }
    }
    // Each name is sought at any depth below the previous object, so containers in between may be
    // left out of the key. The first name not found makes component null and ends the loop.
    for (qsizetype i = 1; component && i < names.size(); ++i)
        component = findBelow(component, names[i]);
    return component;
}

void TLanguage::Translate()
{
    // Runs before the file is read, so the handler can still change LanguageFile or Properties.
    if (OnBeforeTranslation)
        OnBeforeTranslation(this);
    const LangCore::LanguageFile file(LanguageFile);
    for (const QString &key : std::as_const(Properties)) {
        if (key.trimmed().isEmpty())
            continue;
        applyKey(key, file.translation(key));
    }
    if (OnAfterTranslation)
        OnAfterTranslation(this);
}

void TLanguage::applyKey(const QString &key, const QString &value)
{
    const LangCore::KeyPath path = LangCore::SplitKey(key);
    // The window this translator sits on comes first when it has the name the key starts with,
    // so that a second window of the same kind translates itself.
    auto *owner = qobject_cast<QWidget *>(parent());
    QObject *component = FindComponent(path.names, owner ? owner->window() : nullptr);
    // An empty value counts as no translation, so the file cannot blank a control. The check comes
    // before OnTranslate, which can still turn a value into an empty one.
    if (!component || value.isEmpty())
        return;
    QString newValue = value;
    if (OnTranslate)
        OnTranslate(this, component, path.property, currentText(component, path.property),
                    newValue);
    // Covers only the setting of the value; an exception thrown by the OnTranslate handler goes on
    // to the caller of Translate.
    try {
        setTranslatedProperty(component, path.property, newValue, m_separator);
    } catch (const std::exception &) {
        // A text that cannot be set leaves the control as it was.
    }
}

TLanguage *AttachTranslator(QObject *owner, const QStringList &keys, const QString &separator)
{
    auto *language = new TLanguage(owner);
    language->setObjectName(QStringLiteral("Language1"));
    language->Properties = keys;
    // SetSeparator would turn a blank text into ",", so an empty argument skips the call and the
    // separator stays empty.
    if (!separator.isEmpty())
        language->SetSeparator(separator);
    return language;
}
