// Automatic scheduling compared with the step-by-step procedure on one large generated business
// (150 employees, 30 schedules, a template already held): minutes under the sanitizers, so it
// carries the ctest label "slow". tst_autoschedule compares small businesses.

#include "ReferenceAssign.h"

#include <QtTest>

class TestAutoScheduleLarge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameRowsAsStepByStepProcedure();
};

void TestAutoScheduleLarge::sameRowsAsStepByStepProcedure()
{
    compareWithStepByStep(150, 30, 3, true, false);
}

QTEST_GUILESS_MAIN(TestAutoScheduleLarge)
#include "tst_autoschedule_large.moc"
