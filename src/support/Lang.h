#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The window translator: placed on a window, it lists which texts of the window's controls may
// be translated (`Properties`, one key per line such as "AboutBox.OKButton.Caption") and, on
// Translate(), writes the values a language file gives for them.
//
// A key names a top-level window, then controls below it, then a property, each name matched
// without regard to letter case against the objects' names. The property names are the ones
// translators know; they map onto Qt's:
//   Caption  the window title of a window, the title of a menu or group box, else the text
//   Hint     the tool tip
//   Items    the entries of a combo box or list, or the buttons of a radio group (a group box of
//            radio buttons), cut at `Separator`
//   Left, Top, Width, Height  the geometry, as integers
// Any other name is a Qt property of that name: text, integer (a value that is no number
// changes nothing) or list of texts. Whatever cannot be set is left alone.
class TLanguage : public QObject
{
    Q_OBJECT

public:
    using Notification = std::function<void(TLanguage *sender)>;
    // May change each new value before it is set; `oldValue` is the property's current text
    // (empty when it is not a text).
    using TranslateHandler =
        std::function<void(TLanguage *sender, QObject *component, const QString &propertyName,
                           const QString &oldValue, QString &newValue)>;

    // The owner (usually the window) deletes the translator.
    explicit TLanguage(QObject *owner = nullptr);

    QString LanguageFile;
    QStringList Properties;
    Notification OnBeforeTranslation;
    Notification OnAfterTranslation;
    TranslateHandler OnTranslate;

    // Empty until set; setting a text that is blank after trimming stores ",".
    const QString &Separator() const { return m_separator; }
    void SetSeparator(const QString &separator);

    // Reads `LanguageFile` (a missing file reads as empty) and applies each listed key that has a
    // value.
    void Translate();

    // The object a dotted path of names leads to, starting among the application's top-level
    // windows (`preferred` first); null when any name is not found.
    static QObject *FindComponent(const QStringList &names, QWidget *preferred = nullptr);

private:
    void applyKey(const QString &key, const QString &value);

    QString m_separator;
};

// A translator on `owner` for a window's keys, named "Language1". It runs only when the window
// asks it to.
TLanguage *AttachTranslator(QObject *owner, const QStringList &keys, const QString &separator);
