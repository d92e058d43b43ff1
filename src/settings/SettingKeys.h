#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>
#include <variant>

class TConfig;

// Every key of the two settings files, written once: the file and section that hold it, its type,
// its built-in default, the values it may take and the TConfig field that holds it. Reading,
// writing, the Options dialog's limits and the test of what a copy changed all go through this
// table; a place other than the INI files that keeps the settings is a Storage of its own.
namespace SettingKeys {

enum class File { Shared, User };

enum class Type {
    Bool,    // "1"/"0"; any integer other than 0 reads as true
    Word,    // an unsigned 16-bit number, within the key's limits
    Integer, // a signed 32-bit number, within the key's limits
    Text,
    Time, // the regional long time format
    Date, // the regional short date format, the month in digits
};

enum Flag {
    NoFlags = 0,
    ReadOnly = 1,       // only read: the line an installer or a user wrote stays as it is
    Folder = 2,         // ends in a separator once read
    Trimmed = 4,        // blanks around the value are dropped
    FirstCharacter = 8, // only the first character counts
    EmptyKept = 16,     // an empty value is a value of its own, not the default
};

using Field = std::variant<bool TConfig::*, quint16 TConfig::*, qint32 TConfig::*,
                           QString TConfig::*, QTime TConfig::*, QDate TConfig::*>;

struct Key
{
    File file;
    const char *section;
    const char *name;
    Type type;
    Field field;
    // The built-in default; an invalid one depends on the folders (see defaultOf).
    QVariant defaultValue;
    // Numbers: the lowest and highest value the setting takes. A stored value outside them
    // reads as the default, and the Options dialog refuses it.
    qint64 minimum = 0;
    qint64 maximum = 0;
    int flags = NoFlags;
    // Numbers of the Options dialog: what its messages call the value ("number of months").
    const char *what = nullptr;

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
    bool has(Flag flag) const { return (flags & flag) != 0; }
};

// In the order the files list them.
const QList<Key> &all();
// The key of that name, letter case ignored; null when there is none.
const Key *find(const QString &name);
// The key of that name; the name must be one of the table's.
const Key &key(const char *name);

// The built-in default of a key. The reports folder's follows the program folder and the data
// folder's the per-user folder.
QVariant defaultOf(const Key &key, const TConfig &config);
QVariant valueOf(const Key &key, const TConfig &config);
void setValue(const Key &key, TConfig &config, const QVariant &value);

// The value a stored text stands for; nothing when it is not of the key's type or lies outside
// its limits (the caller gives the default then). Flags are applied, except for the folder's
// separator, which parse adds too.
std::optional<QVariant> parse(const Key &key, const QString &text);
// The text that stores a value. In the shared file the default is stored as the empty text, so
// that a later program's default reaches every folder that never chose its own.
QString format(const Key &key, const QVariant &value, const TConfig &config);

// Whether a number lies within the key's limits.
bool inLimits(const Key &key, qint64 value);

// Where the texts of one settings file are kept. The INI file is one; a storage elsewhere (a
// database table, say) implements the same two calls.
class Storage
{
public:
    virtual ~Storage() = default;
    // The stored text of a key; nothing when it is not stored.
    virtual std::optional<QString> text(const QString &section, const QString &key) const = 0;
    virtual void setText(const QString &section, const QString &key, const QString &text) = 0;
};

// The value of a key as `storage` holds it: its default when it is missing, empty (unless kept),
// not of its type or outside its limits.
QVariant read(const Key &key, const Storage &storage, const TConfig &config);

} // namespace SettingKeys
