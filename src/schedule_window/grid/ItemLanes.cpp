#include "schedule_window/grid/ItemLanes.h"

#include <algorithm>
#include <numeric>

QVector<LanePlacement> assignLanes(const QVector<LaneInterval> &intervals)
{
    const int n = int(intervals.size());
    QVector<LanePlacement> result(n);
    auto endOf = [&](int i) { return std::max(intervals[i].end, intervals[i].begin + 1); };

    // Earlier first; of two that begin together the longer takes the lower lane, which keeps long
    // shifts on the left.
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const LaneInterval &x = intervals[a];
        const LaneInterval &y = intervals[b];
        if (x.group != y.group)
            return x.group < y.group;
        if (x.begin != y.begin)
            return x.begin < y.begin;
        return endOf(a) > endOf(b);
    });

    QVector<int> laneEnds; // when each lane of the current cluster becomes free
    QVector<int> cluster;  // members of the current cluster
    int clusterEnd = 0;
    int group = 0;
    auto closeCluster = [&]() {
        for (int i : cluster)
            result[i].laneCount = int(laneEnds.size());
        cluster.clear();
        laneEnds.clear();
    };

    for (int i : order) {
        const LaneInterval &iv = intervals[i];
        if (!cluster.isEmpty() && (iv.group != group || iv.begin >= clusterEnd))
            closeCluster();
        if (cluster.isEmpty()) {
            group = iv.group;
            clusterEnd = endOf(i);
        }
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > iv.begin)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.append(endOf(i));
        else
            laneEnds[lane] = endOf(i);
        result[i].lane = lane;
        cluster.append(i);
        clusterEnd = std::max(clusterEnd, endOf(i));
    }
    closeCluster();
    return result;
}
