#pragma once

#include <QVector>

// Items that overlap in time within one column are laid side by side in lanes. Each item takes the
// lowest lane that is free when it begins; all items of a cluster (items linked by overlaps) share
// the cluster's lane count, so they split the column's width evenly.
//
//   row   lane 0  lane 1        A [0,2)  B [1,3)  C [2,4)  D [3,4)  E [4,5)
//    0    A                     A, B, C and D form one cluster of two lanes: C takes lane 0
//    1    A       B             again because A has ended when C begins.
//    2    C       B             E begins after all of them have ended: a cluster of its own,
//    3    C       D             one lane, the full width.
//    4    E

struct LaneInterval
{
    int group = 0; // the column; items of different groups never share lanes
    int begin = 0; // half-open [begin, end)
    int end = 0;
};

struct LanePlacement
{
    int lane = 0;
    int laneCount = 1;
    bool operator==(const LanePlacement &o) const
    {
        return lane == o.lane && laneCount == o.laneCount;
    }
};

// One placement per interval, in the order given. An interval that does not end after it begins is
// treated as one unit long, so it still gets a lane of its own.
QVector<LanePlacement> assignLanes(const QVector<LaneInterval> &intervals);
