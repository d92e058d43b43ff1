#include "csv/CsvEncoding.h"

#include "data/engine/EngineError.h"

#include <QTextCodec>

namespace {

constexpr int Utf8Mib = 106;

// The line of `text` on which `at` stands (1-based; CR LF, CR and LF end lines).
int lineOf(const QString &text, qsizetype at)
{
    int line = 1;
    for (qsizetype i = 0; i < at && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') ||
            (c == QLatin1Char('\r') && (i + 1 >= text.size() || text.at(i + 1) != '\n')))
            ++line;
    }
    return line;
}

// The line of the bytes at `offset`, counted alike.
int lineAt(const QByteArray &bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes.at(i) == '\n' ||
            (bytes.at(i) == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n')))
            ++line;
    }
    return line;
}

// The byte offset of the first sequence that is not UTF-8; -1 when all is.
qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return i;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
        }
        // Overlong and surrogate forms, and code points past U+10FFFF.
        if ((c == 0xE0 && p[i + 1] < 0xA0) || (c == 0xED && p[i + 1] >= 0xA0) ||
            (c == 0xF0 && p[i + 1] < 0x90) || (c == 0xF4 && p[i + 1] >= 0x90))
            return i;
        i += more + 1;
    }
    return -1;
}

// The codec a name stands for; null for UTF-8 and for an empty name. An unknown name is refused.
QTextCodec *namedCodec(const QString &encoding)
{
    const QString name = encoding.trimmed();
    if (name.isEmpty())
        return nullptr;
    QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
    if (!codec) {
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("The encoding \"%1\" is not known; known are, among "
                                         "others, %2.")
                              .arg(name, CsvEncodings().join(QStringLiteral(", "))));
    }
    return codec->mibEnum() == Utf8Mib ? nullptr : codec;
}

// A character that an 8-bit decoder gives for a byte it has none for (Qt's codecs give the
// replacement character, or a C1 control code where a code page has a hole), or NUL.
bool isLost(QChar c)
{
    const char16_t u = c.unicode();
    return u == QChar::ReplacementCharacter || u == 0 || (u >= 0x80 && u <= 0x9F);
}

} // namespace

QStringList CsvEncodings()
{
    return {QStringLiteral("UTF-8"),        QStringLiteral("ISO-8859-1"),
            QStringLiteral("ISO-8859-15"),  QStringLiteral("windows-1252"),
            QStringLiteral("windows-1250"), QStringLiteral("windows-1251"),
            QStringLiteral("IBM850"),       QStringLiteral("macintosh")};
}

QString DecodeCsvBytes(const QByteArray &bytes, const QString &encoding)
{
    QTextCodec *codec = namedCodec(encoding);
    const bool named = !encoding.trimmed().isEmpty();
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const qsizetype bad = firstInvalidUtf8(data);
    if (bad < 0)
        return QString::fromUtf8(data);
    if (!named) {
        // Not UTF-8: the system's 8-bit code page, unless that is UTF-8 itself.
        QTextCodec *system = QTextCodec::codecForLocale();
        codec = system && system->mibEnum() != Utf8Mib ? system : nullptr;
    }
    if (!codec) {
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Line %1 of the file is not UTF-8 text. Name the "
                                         "file's encoding (where it comes from, such as "
                                         "ISO-8859-1 or windows-1252) to read it; nothing was "
                                         "imported.")
                              .arg(lineAt(data, bad)));
    }
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString text = codec->toUnicode(data.constData(), int(data.size()), &state);
    qsizetype lost = -1;
    for (qsizetype i = 0; i < text.size() && lost < 0; ++i) {
        if (isLost(text.at(i)))
            lost = i;
    }
    if (state.invalidChars > 0 || state.remainingChars > 0 || lost >= 0) {
        throw EngineError(EngineCode::InvalidValue,
                          QStringLiteral("Line %1 of the file holds bytes that are no characters "
                                         "in %2; name the encoding the file was written in. "
                                         "Nothing was imported.")
                              .arg(lost >= 0 ? lineOf(text, lost) : lineOf(text, text.size()))
                              .arg(QString::fromLatin1(codec->name())));
    }
    return text;
}

bool CanEncodeCsvText(const QString &text, const QString &encoding)
{
    QTextCodec *codec = namedCodec(encoding);
    return !codec || codec->canEncode(text);
}

QByteArray EncodeCsvText(const QString &text, const QString &encoding)
{
    QTextCodec *codec = namedCodec(encoding);
    return codec ? codec->fromUnicode(text) : text.toUtf8();
}
