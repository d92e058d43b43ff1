#pragma once

#include <QString>

// The one place where a built-in message text could be looked up in another language. Every
// message and caption marked for translation passes through here just before it is shown.
QString TranslateText(const QString &text);
