#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <optional>

// The colours the tables store (Windows RGB integers, red in the low byte) as the Data Manager
// shows them: a swatch beside the number, drawn at any size and resolution.
namespace ColorSwatch {

// The colour a stored value stands for; none for an empty value or one that is no number.
std::optional<QColor> colorOf(const QString &text);
QColor fromWindowsRgb(qlonglong value);
qlonglong toWindowsRgb(const QColor &color);

// A square of the colour with a thin edge; an empty icon for none.
QIcon icon(const std::optional<QColor> &color);

} // namespace ColorSwatch
