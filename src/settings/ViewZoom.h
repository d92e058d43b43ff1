#pragma once

#include <QChar>
#include <QHash>

class IniFile;

// The zoom of each schedule view, remembered in the user settings file: section "Zoom", one key
// per view ("Week=150"), in percent. A view without a key, or with a value that does not read,
// has the default, 100; the schedule window keeps the values within its zoom's limits.
class ViewZoom
{
public:
    static constexpr int Default = 100;

    // The view by its stored letter (LastGridState: "N", "W", "P", "E", "M", "K").
    int percent(QChar view) const;
    void setPercent(QChar view, int percent);

    void read(const IniFile &ini);
    // Writes the views that have a zoom of their own, and those the file names already.
    void write(IniFile &ini) const;

    // The key of a view's zoom; empty for a letter that is no view.
    static QString key(QChar view);

private:
    QHash<QChar, int> m_percent;
};
