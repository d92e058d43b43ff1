#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

// Rows that fill a new data folder: the demo business for first-time users and a synthetic one of
// any size for benchmarks and tests. Pure data, no database access; the caller writes the rows.
struct SeedRow
{
    QString table;
    QVariantMap values; // field name -> value (QString, int, bool, QDate, QTime, QDateTime)
};

namespace SeedData {

// A windows RGB colour value (red in the low byte), as the tables store colours.
constexpr int rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

// A small café: a dozen employees in three categories, managers, day, evening and night shifts in
// a rotation order, eight schedules, availability of every kind and a few exceptions around
// `today`, and clock records of the two weeks before it. Three employees have log-in passwords
// (given in clear here, stored as hashes by the writer): MariaLopez "owner1" (administrator),
// TomBaker "chef1" (manager) and AnnaKowalski "latte1" (user).
QList<SeedRow> demoBusiness(const QDate &today);

// A synthetic business for benchmarks and tests: `employees` employees in a handful of
// categories, `schedules` schedules over shifts that include one past midnight, availability of
// every kind, min/max hours and priorities with ties. The same arguments always give the same
// rows.
QList<SeedRow> generatedBusiness(int employees, int schedules, quint32 seed);

} // namespace SeedData
