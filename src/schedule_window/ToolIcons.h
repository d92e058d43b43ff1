#pragma once

#include <QIcon>

// The schedule window's command icons. The platform's icon theme is asked first; where it has no
// icon (always on Windows and macOS) a line drawing of our own is painted at whatever size and
// resolution is asked for, in the palette's text colour, the accent colour when checked and a
// muted grey when disabled.
namespace ToolIcons {

enum class Glyph {
    AutoSchedule,
    Refresh,
    WeekView,
    PeopleView,
    PeopleWeekView,
    MonthView,
    Reports,
    DataManager,
    Options,
    Help,
    Previous,
    Next,
    Login,
    Logout,
    Password,
    Exit,
    Messages,
    Print,
};

// The theme icon when the theme has one, else our drawing.
QIcon icon(Glyph glyph);
// Always our drawing (tests and screenshots look the same everywhere).
QIcon drawnIcon(Glyph glyph);

} // namespace ToolIcons
