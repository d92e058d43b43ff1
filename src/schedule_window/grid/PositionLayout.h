#pragma once

// Where the positions (the grid's columns) lie along the position axis, not counting the sidebar:
// either each one a fixed number of pixels wide, so that many positions scroll sideways, or all
// sharing the space there is. Positions may be gathered into groups of equal size (seven days of
// one person), which carry a caption of their own.
class PositionLayout
{
public:
    void setCount(int positions);
    int count() const { return m_count; }
    void setFixedWidth(int pixels); // 0: the positions share the available space
    int fixedWidth() const { return m_fixedWidth; }
    void setAvailable(int pixels); // the space between the sidebars
    int available() const { return m_available; }
    void setGroupSize(int size); // 0: no groups
    int groupSize() const { return m_groupSize; }
    // Every position this many times as wide (at least 1): fixed widths grow, and shared space
    // grows beyond the available, so the positions scroll.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    int length() const; // all positions together
    int start(int position) const;
    int end(int position) const;      // one past the last pixel
    int positionAt(int offset) const; // -1 outside

    int groupCount() const;
    int groupOf(int position) const; // -1 without groups
    int groupStart(int group) const;
    int groupEnd(int group) const;
    bool startsGroup(int position) const;

private:
    int unit() const; // a fixed position's width with the zoom

    int m_count = 1;
    int m_fixedWidth = 0;
    int m_available = 0;
    int m_groupSize = 0;
    double m_zoom = 1.0;
};
