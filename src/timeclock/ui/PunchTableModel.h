#pragma once

#include "timeclock/TimeClock.h"

#include <QAbstractTableModel>

#include <memory>

// Every employee's punches for the Time Clock window's grid: ID, EmployeeID, StartTime and
// EndTime, oldest first. The rows come from a PunchList, a page at a time as the view asks for
// them, so a terminal with years of punches opens as fast as a new one.
class PunchTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit PunchTableModel(TDM &dm, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<PunchList> m_punches;
};
