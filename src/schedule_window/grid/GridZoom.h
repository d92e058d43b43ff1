#pragma once

#include <QList>

// The zoom of the schedule's grids, in percent of the size the grid has when it fits the window
// (within the minimum column width and row height of the options): 100 is that size, and larger
// steps make columns and rows longer, with scroll bars where the roster no longer fits. Smaller
// than 100 would only leave the window empty, or go below the minimums.
namespace GridZoom {

constexpr int Default = 100;
constexpr int Minimum = 100;
constexpr int Maximum = 400;

// The steps the commands go through.
const QList<int> &steps();

// A stored or given value brought within the limits (anything unreadable is the default).
int bounded(int percent);

// `count` steps in (positive) or out (negative) from `percent`; a value between steps goes to
// the next step in that direction first.
int stepped(int percent, int count);

// Turns wheel turns (120 to a notch; touch pads send parts of one) into steps, keeping the rest
// for the next turn.
class WheelSteps
{
public:
    int add(int angleDelta);
    void reset() { m_rest = 0; }

private:
    int m_rest = 0;
};

} // namespace GridZoom
