#pragma once

#include <QStringList>
#include <QtGlobal>

// The tips of the day: the main window's list and how the dialog steps through it.
namespace TipsCore {

// The main window's tips; entry 0 is never shown.
const QStringList &MainWindowTips();

// The tip after `index` among `count` tips: the next one, or tip 1 when that would wrap past the
// 16-bit index or reach the end. Tip 0 is never reached this way.
quint16 NextTip(quint16 index, int count);

// The tip a dialog starts with: `startingTip`, or tip 1 when that is 0 or not below `count`.
quint16 FirstTip(quint16 startingTip, int count);

} // namespace TipsCore
