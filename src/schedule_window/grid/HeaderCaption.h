#pragma once

#include <QString>

// Header captions of the time grid may carry one piece of markup: the today highlight, which the
// grid draws as a centred red caption. Only that exact form is recognised; any other caption is
// shown as plain text, angle brackets and all.
namespace HeaderCaption {

// "<P align=\"center\"><FONT COLOR=\"clRed\">" + name + "</FONT></P>"
QString highlighted(const QString &name);
bool isHighlighted(const QString &caption);
// The caption's text without the highlight; a plain caption comes back unchanged.
QString plainText(const QString &caption);

} // namespace HeaderCaption
