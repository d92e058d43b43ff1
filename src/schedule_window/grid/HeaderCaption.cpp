/*
 * Wraps a caption in the today markup and strips it again, matching the exact prefix and suffix
 * instead of parsing tags.
 */
#include "schedule_window/grid/HeaderCaption.h"

namespace {
const QString kOpen = QStringLiteral("<P align=\"center\"><FONT COLOR=\"clRed\">");
const QString kClose = QStringLiteral("</FONT></P>");
} // namespace

namespace HeaderCaption {

QString highlighted(const QString &name)
{
    return kOpen + name + kClose;
}

bool isHighlighted(const QString &caption)
{
    // The length check keeps the count in plainText() from going negative; an empty name still
    // matches.
    return caption.size() >= kOpen.size() + kClose.size() && caption.startsWith(kOpen) &&
           caption.endsWith(kClose);
}

QString plainText(const QString &caption)
{
    if (!isHighlighted(caption))
        return caption;
    return caption.mid(kOpen.size(), caption.size() - kOpen.size() - kClose.size());
}

} // namespace HeaderCaption
