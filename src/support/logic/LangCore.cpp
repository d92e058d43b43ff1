#include "support/logic/LangCore.h"

#include "settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextCodec>

namespace LangCore {

namespace {

const QString Translations = QStringLiteral("Translations");

// Joins the window's name and the rest of each key with a dot: "Form1" and "File1.Caption" give
// "Form1.File1.Caption". The given order is kept.
QStringList withPrefix(const QString &window, std::initializer_list<const char *> rest)
{
    QStringList keys;
    for (const char *key : rest)
        keys << window + QLatin1Char('.') + QLatin1String(key);
    return keys;
}

} // namespace

QString NormalizedSeparator(const QString &separator)
{
    // Only the test trims: a separator such as " ; " is returned with its blanks and must then
    // match in full.
    return separator.trimmed().isEmpty() ? QStringLiteral(",") : separator;
}

QStringList SplitListValue(const QString &value, const QString &separator)
{
    QStringList items;
    QString rest = value;
    // An empty separator would be found at 0 each time and cut nothing off, so the loop would
    // never end.
    if (!separator.isEmpty()) {
        qsizetype at;
        while ((at = rest.indexOf(separator)) >= 0) {
            // "a; b;;" cut at ";" gives "a", "b" and an empty item; the empty rest after the last
            // separator adds none.
            items << rest.left(at).trimmed();
            rest = rest.mid(at + separator.size());
        }
    }
    if (!rest.trimmed().isEmpty())
        items << rest.trimmed();
    return items;
}

std::optional<int> ParseIntegerValue(const QString &value)
{
    QString text = value.trimmed();
    // Hexadecimal is also written with a leading "$" in the files translators know.
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign is set aside so that a "$" behind it is seen: "-$1F" becomes "-0x1F" and "+$1F"
    // becomes "0x1F". Text without "$" goes on as trimmed, its sign included.
    const QString digits = negative || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.startsWith(QLatin1Char('$')))
        text = (negative ? QStringLiteral("-0x") : QStringLiteral("0x")) + digits.mid(1);
    return IniFile::parseInteger(text);
}

KeyPath SplitKey(const QString &key)
{
    // A key without a dot yields no names and is all property; one ending in a dot yields an empty
    // property. Nothing is rejected here, so callers have to expect both.
    KeyPath path;
    QString rest = key.trimmed();
    qsizetype dot;
    while ((dot = rest.indexOf(QLatin1Char('.'))) >= 0) {
        path.names << rest.left(dot).trimmed();
        rest = rest.mid(dot + 1).trimmed();
    }
    path.property = rest;
    return path;
}

QString DecodeLanguageFile(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // The header is ASCII in every 8-bit code page: read as Latin-1 it names the code page.
    IniFile header(QString{});
    header.setBytes(QString::fromLatin1(bytes).toUtf8());
    QString name = header.readString(QStringLiteral("Language"), QStringLiteral("CodePage"));
    bool number = false;
    const int page = name.toInt(&number);
    if (number)
        name = (page == 874 || (page >= 1250 && page <= 1258))
                   ? QStringLiteral("windows-%1").arg(page)
                   : QStringLiteral("cp%1").arg(page);
    QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    // A Unicode encoding (UTF-8, -7, -16, -32: IANA numbers 106 and 1000 to 1020) is no code page
    // of a file that is not UTF-8: read as one, its bytes would become other letters.
    const int mib = codec ? codec->mibEnum() : 0;
    if (codec && mib != 106 && (mib < 1000 || mib > 1020)) {
        const QString text = codec->toUnicode(bytes);
        // The header named a code page the file was not written in.
        if (!text.contains(QChar::ReplacementCharacter))
            return text;
    }
    // Windows-1252 gives every byte a character.
    return QTextCodec::codecForName("windows-1252")->toUnicode(bytes);
}

LanguageFile::LanguageFile(const QString &path)
{
    if (path.isEmpty())
        return;
    IniFile ini(path);
    // A file that cannot be read changes nothing, as a missing one does.
    if (!ini.load())
        return;
    // The INI reader takes UTF-8: a file in a code page is read through its text.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ini.setBytes(DecodeLanguageFile(file.readAll()).toUtf8());
    m_keys = ini.keys(Translations);
    for (const QString &key : std::as_const(m_keys))
        m_values << ini.readString(Translations, key);
}

QString LanguageFile::translation(const QString &key) const
{
    // Keys compare as INI keys do, without regard to letter case.
    const QString wanted = key.trimmed();
    // The first match wins. A missing key and a key with an empty value both come back as empty
    // text, so isEmpty() cannot tell them apart.
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (QString::compare(m_keys.at(i), wanted, Qt::CaseInsensitive) == 0)
            return m_values.at(i);
    }
    return QString();
}

QStringList LanguageFile::keys() const
{
    return m_keys;
}

QString LanguageFilePath(const QString &programFolder, const QString &language)
{
    // The comparison is exact: "english" is taken for a file name and gives "english.lng".
    if (language == QLatin1String("English"))
        return QString();
    // The name comes from the user's settings file and is a file name, never a path.
    if (language.contains(QLatin1Char('/')) || language.contains(QLatin1Char('\\')) ||
        language.contains(QLatin1Char(':')))
        return QString();
    // The parts are simply joined, so programFolder must end in a separator: "C:/App/" and
    // "German" give "C:/App/German.lng".
    return programFolder + language + QStringLiteral(".lng");
}

const QStringList &AboutBoxKeys()
{
    // Built on the first call and shared from then on, so the returned reference stays valid; the
    // other key lists work the same way.
    static const QStringList keys =
        QStringList{QStringLiteral("AboutBox.Caption")} +
        withPrefix(QStringLiteral("AboutBox"),
                   {"ProductName.Caption", "Label1.Caption", "Label2.Caption", "OKButton.Caption"});
    return keys;
}

// "rgReport.Items" names a list; cut by SplitListValue() with an empty separator, its whole value
// is a single item.
const QStringList &ReportsWindowKeys()
{
    // The window is named "frmReports": keys that named it otherwise would find no window.
    static const QStringList keys =
        withPrefix(QStringLiteral("frmReports"), {"Caption",
                                                  "btnOK.Hint",
                                                  "btnOK.Caption",
                                                  "btnCancel.Caption",
                                                  "rgReport.Caption",
                                                  "rgReport.Items",
                                                  "GroupBox1.Caption",
                                                  "Label1.Caption",
                                                  "Label2.Caption",
                                                  "lblChargeAccount.Caption",
                                                  "lblAccountCode.Caption",
                                                  "lblClient.Caption",
                                                  "btnHelp.Caption",
                                                  "File1.Caption",
                                                  "PrintSetup1.Caption",
                                                  "Print1.Caption",
                                                  "Close1.Caption",
                                                  "Reports1.Caption",
                                                  "NewReport1.Caption",
                                                  "EditReport1.Caption",
                                                  "PrintReport1.Caption",
                                                  "PreviewReport1.Caption",
                                                  "Help1.Caption",
                                                  "Rep1.Caption",
                                                  "ReportDesigner1.Caption"});
    return keys;
}

// SplitKey() gives "Form1" as the first name for each of these keys. The two date buttons list a
// hint, not a caption.
const QStringList &MainWindowKeys()
{
    static const QStringList keys =
        withPrefix(QStringLiteral("Form1"), {"Caption",
                                             "File1.Caption",
                                             "Logout1.Caption",
                                             "ChangePassword1.Caption",
                                             "AssignEmployeesToSchedule1.Caption",
                                             "Exit1.Caption",
                                             "View1.Caption",
                                             "DataManager1.Caption",
                                             "Options1.Caption",
                                             "Reports1.Caption",
                                             "ScheduleReport1.Caption",
                                             "Messages1.Caption",
                                             "WeeklyView1.Caption",
                                             "PeopleView1.Caption",
                                             "PeopleThisWeekView1.Caption",
                                             "MonthlyView1.Caption",
                                             "RefreshSchedule1.Caption",
                                             "Help1.Caption",
                                             "HowtouseRostavo1.Caption",
                                             "Keywordsearch1.Caption",
                                             "Commonquestions1.Caption",
                                             "Rostavoontheweb1.Caption",
                                             "Emailfeedback1.Caption",
                                             "OtherOrvantasoftware1.Caption",
                                             "CheckforNewVersion1.Caption",
                                             "About1.Caption",
                                             "lblPerson.Caption",
                                             "lblDate.Caption",
                                             "btnPrevDate.Hint",
                                             "btnNextDate.Hint"});
    return keys;
}

// "lboxDays.Items" names a list: with ";" as separator, "Mon;Tue" would give the items "Mon" and
// "Tue".
const QStringList &DaySelectKeys()
{
    static const QStringList keys =
        withPrefix(QStringLiteral("frmDaySelect"), {"Caption", "lboxDays.Items"});
    return keys;
}

} // namespace LangCore
