#include "timeclock/ui/PunchTableModel.h"

PunchTableModel::PunchTableModel(TDM &dm, QObject *parent)
    : QAbstractTableModel(parent), m_punches(std::make_unique<PunchList>(dm))
{
}

int PunchTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_punches->count();
}

int PunchTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant PunchTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const Punch p = m_punches->at(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(p.id);
    case 1:
        return p.employeeId;
    case 2:
        return PunchTimeText(p.startTime);
    case 3:
        return PunchTimeText(p.endTime);
    }
    return QVariant();
}

QVariant PunchTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *names[] = {"ID", "EmployeeID", "StartTime", "EndTime"};
    return section >= 0 && section < 4 ? QVariant(QLatin1String(names[section])) : QVariant();
}
