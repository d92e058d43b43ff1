#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The widget-free half of the window translator (TLanguage): what a language file says and how
// its values are cut up. A language file is an INI file with the section "Translations"; each
// key is a dotted path (window, component, ..., property) and its value the new text.
namespace LangCore {

// The separator as stored when it is set: a text that is blank after trimming (the empty text
// too) becomes ",". A translator whose separator was never set has none.
QString NormalizedSeparator(const QString &separator);

// The items of a list value. Every piece before a separator, trimmed, is an item (empty pieces
// included); what follows the last separator is the last item unless it is blank. With an empty
// separator the whole value is one item.
QStringList SplitListValue(const QString &value, const QString &separator);

// A value for an integer property: decimal, or hexadecimal after "0x" or "$"; nothing when it is
// no number.
std::optional<int> ParseIntegerValue(const QString &value);

// A key cut into the names of the components to walk and the property name at its end. Blanks
// around every part are dropped. "AboutBox.ProductName.Caption" gives {AboutBox, ProductName}
// and "Caption".
struct KeyPath
{
    QStringList names;
    QString property;
};
KeyPath SplitKey(const QString &key);

// The text of a language file. UTF-8 (with or without its mark) as written; a file that is not
// valid UTF-8 was written in an 8-bit code page, the one its header names ("CodePage" in the
// section "Language": 1251, windows-1250, ISO-8859-2 ...), or else Windows-1252, in which
// earlier translators wrote them; also where the header names a Unicode encoding or a code page
// the bytes are not written in. Nothing is ever shown with replacement characters.
QString DecodeLanguageFile(const QByteArray &bytes);

// The values of one language file. A file that is missing or cannot be read reads as empty.
class LanguageFile
{
public:
    explicit LanguageFile(const QString &path);
    // The value of a key in "Translations"; empty when the key is not there.
    QString translation(const QString &key) const;
    // Every key of "Translations", in file order.
    QStringList keys() const;

private:
    QStringList m_keys;
    QStringList m_values;
};

// The language file a window reads for the user's `Language` setting: none for "English" (the
// built-in texts), otherwise the file of that name with ".lng" in the program folder. The empty
// name gives the file ".lng". A name that reaches into other folders gives none.
QString LanguageFilePath(const QString &programFolder, const QString &language);

// What the windows' translators list.
const QStringList &AboutBoxKeys();      // separator ";"
const QStringList &ReportsWindowKeys(); // no separator
const QStringList &MainWindowKeys();    // separator ";", never run
const QStringList &DaySelectKeys();     // separator ";", never run

} // namespace LangCore
