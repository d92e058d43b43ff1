// The export's date and time writers and the import's readers: a date and a time taken from the
// bytes, written under a locale taken from them with that locale's export patterns, read back
// equal, also with the wizard's formats of the same order; and the rest of the bytes read as a
// date and a time in those patterns without a crash.
#include "FuzzInput.h"
#include "common/LocaleFormats.h"
#include "csv/CsvDates.h"
#include "csv/ImportGuess.h"

#include <QLocale>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    static const char *const names[] = {"de_DE", "fr_CA", "ar_EG", "fa_IR", "ko_KR", "zh_TW",
                                        "en_US", "ja_JP", "th_TH", "he_IL", "hi_IN", "ru_RU",
                                        "pt_BR", "es_MX", "nl_NL", "bn_BD"};
    const QLocale locale(QString::fromLatin1(names[data[0] % 16]));
    const QDate date = QDate(1000, 1, 1)
                           .addDays((data[1] | data[2] << 8 | data[3] << 16) %
                                    (QDate(1000, 1, 1).daysTo(QDate(9999, 12, 31))));
    const int ms = int((data[4] | data[5] << 8 | data[6] << 16) % 86400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(data[7] % 4 == 0 ? ms - ms % 1000 : ms);
    const QString dateFormat = LocaleFormats::shortDateFormatOf(locale);
    const QString timeFormat = LocaleFormats::longTimeFormatOf(locale);

    const QString d = FormatCsvDate(date, dateFormat, locale);
    if (ParseCsvDate(d, dateFormat, locale) != date)
        std::abort();
    const QString order = ImportGuess::DateOrderOfPattern(dateFormat).toLower();
    if (!order.isEmpty() &&
        ParseCsvDate(d, ImportGuess::BuildDateFormat(order, QLatin1Char('/'), true, true),
                     locale) != date)
        std::abort();
    const QString t = FormatCsvTime(time, timeFormat, locale);
    if (ParseCsvTime(t, timeFormat, locale) != time)
        std::abort();
    if (ParseCsvTime(t, QStringLiteral("h:m:s.zzz ampm"), locale) != time)
        std::abort();
    const QDateTime both = ParseCsvDateTime(
        FormatCsvDateTime(QDateTime(date, time, Qt::UTC), dateFormat, timeFormat, locale),
        dateFormat, timeFormat, locale);
    if (both.date() != date || both.time() != time)
        std::abort();

    const QString text = fuzzText(data + 8, size - 8);
    ParseCsvDate(text, dateFormat, locale);
    ParseCsvDate(text, QStringLiteral("dd/mm/yyyy"), locale);
    ParseCsvTime(text, timeFormat, locale);
    ParseCsvTime(text, QStringLiteral("h:m:s.zzz ampm"), locale);
    ParseCsvDateTime(text, dateFormat, timeFormat, locale);
    return 0;
}
