/*
 * Runs Qt Test over a class that has no test functions.
 */
#include <QtTest>
class TestLoginUi : public QObject { Q_OBJECT };
QTEST_MAIN(TestLoginUi)
#include "tst_login_ui.moc"
