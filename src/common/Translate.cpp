/*
 * Returns the text unchanged, so messages appear in their built-in wording.
 */
#include "common/Translate.h"

QString TranslateText(const QString &text)
{
    return text;
}
