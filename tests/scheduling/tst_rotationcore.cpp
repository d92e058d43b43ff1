/*
 * Checks the date arithmetic and the cycle of shift rotation without a database or a clock. isDue
 * says whether a whole period has passed since the last rotation, and advancedDate moves that date
 * on by whole periods to the latest one not after today. rotationOrder turns shifts with sequence
 * numbers into the cycle, which rotationMoves then uses to work out the new shift for each
 * affected schedule.
 */
#include "scheduling/RotationCore.h"

#include <QtTest>

using namespace RotationCore;

class TestRotationCore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateAdvance_data();
    void dateAdvance();
    void orderAndCycle();
};

void TestRotationCore::dateAdvance_data()
{
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QDate>("advanced");
    QTest::newRow("two periods passed")
        << QDate(2024, 3, 1) << 7 << QDate(2024, 3, 20) << true << QDate(2024, 3, 15);
    QTest::newRow("exactly one period")
        << QDate(2024, 3, 1) << 7 << QDate(2024, 3, 8) << true << QDate(2024, 3, 8);
    QTest::newRow("not yet") << QDate(2024, 3, 1) << 7 << QDate(2024, 3, 7) << false
                             << QDate(2024, 3, 1);
    // The expected date repeats the rule by integer division, which drops the started week, and
    // gives 18 March 2024.
    QTest::newRow("default date") << QDate(1, 1, 1) << 7 << QDate(2024, 3, 20) << true
                                  << QDate(1, 1, 1).addDays(
                                         QDate(1, 1, 1).daysTo(QDate(2024, 3, 20)) / 7 * 7);
}

void TestRotationCore::dateAdvance()
{
    QFETCH(QDate, last);
    QFETCH(int, period);
    QFETCH(QDate, today);
    QFETCH(bool, due);
    QFETCH(QDate, advanced);
    QCOMPARE(isDue(last, period, today), due);
    const QDate got = advancedDate(last, period, today);
    QCOMPARE(got, advanced);
    if (due) {
        // Together these pin one date: not after today, less than a period before it, and a whole
        // number of periods from the start.
        QVERIFY(got <= today);
        QVERIFY(today < got.addDays(period));
        QCOMPARE(last.daysTo(got) % period, 0);
    }
}

void TestRotationCore::orderAndCycle()
{
    const QStringList order = rotationOrder({{QStringLiteral("Night"), 3},
                                             {QStringLiteral("Brunch"), 0},
                                             {QStringLiteral("Evening"), 2},
                                             {QStringLiteral("Late"), 2},
                                             {QStringLiteral("Day"), 1}});
    QCOMPARE(order, (QStringList{QStringLiteral("Day"), QStringLiteral("Evening"),
                                 QStringLiteral("Late"), QStringLiteral("Night")}));
    const auto moves = rotationMoves(order, {{1, QStringLiteral("Day")},
                                             {2, QStringLiteral("Night")},
                                             {3, QStringLiteral("Brunch")},
                                             {4, QStringLiteral("Day")}});
    // Moves are listed shift by shift in cycle order, not by schedule number: the Day schedules 1
    // and 4 first, then 2, which wraps from Night to Day. Brunch with its 0 is not in the cycle,
    // so schedule 3 has no move.
    QCOMPARE(moves, (QList<QPair<int, QString>>{{1, QStringLiteral("Evening")},
                                                {4, QStringLiteral("Evening")},
                                                {2, QStringLiteral("Day")}}));
    // A single rotating shift moves its schedules onto itself.
    QCOMPARE(rotationMoves({QStringLiteral("Day")}, {{7, QStringLiteral("Day")}}),
             (QList<QPair<int, QString>>{{7, QStringLiteral("Day")}}));
    // With no shift in the cycle there is no next one to move to, and the result is empty.
    QVERIFY(rotationMoves({}, {{7, QStringLiteral("Day")}}).isEmpty());
}

QTEST_GUILESS_MAIN(TestRotationCore)
#include "tst_rotationcore.moc"
