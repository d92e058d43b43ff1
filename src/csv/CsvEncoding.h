#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The character sets of delimited files. A file is read as UTF-8 (a byte order mark dropped)
// whenever its bytes are valid UTF-8; otherwise in the 8-bit encoding the user names (the
// wizard's "File origin", `--encoding`), or the system's own when that is not UTF-8 itself. A
// file that cannot be read so without losing characters is refused, naming the first line that
// cannot: it is never read with replacement characters. Failures raise EngineError
// (InvalidValue) with a message for the user.

// The encodings offered by name (any other name Qt knows is taken as well).
QStringList CsvEncodings();

QString DecodeCsvBytes(const QByteArray &bytes, const QString &encoding);

// Whether `text` can be written in `encoding` (empty or UTF-8: UTF-8, which holds everything; an
// unknown name raises, as above).
bool CanEncodeCsvText(const QString &text, const QString &encoding);
// The text in `encoding`; check with CanEncodeCsvText first.
QByteArray EncodeCsvText(const QString &text, const QString &encoding);
