// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace scratchwell;

// Raises real signals in its own process and checks that SessionEnd answers a burst of them with a
// single ending, sent later from the event loop and carrying the first signal's number. The _data
// slot supplies the bursts to the test slot of the same name.
class SessionEndTest final : public QObject {
    Q_OBJECT

private slots:
    void signalsEndOnceFromTheEventLoop_data()
    {
        QTest::addColumn<QList<int>>("sent");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
        QTest::newRow("SIGINT") << QList<int>{SIGINT};
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP};
        QTest::newRow("SIGTERM, then SIGHUP and SIGTERM again") << QList<int>{SIGTERM, SIGHUP, SIGTERM};
    }

    void signalsEndOnceFromTheEventLoop()
    {
        QFETCH(QList<int>, sent);
        SessionEnd end;
        QVERIFY(end.Installed());
        QList<int> seen;
        connect(&end, &SessionEnd::ending, this, [&seen](int number) { seen << number; });
        for (int number : sent) QCOMPARE(std::raise(number), 0);  // the process lives on
        QVERIFY(seen.isEmpty());                                  // nothing runs inside the signal handler
        QTRY_COMPARE(seen, QList<int>{sent.first()});
        // Gives a second ending 50 ms of event loop in which to arrive and be counted.
        QTest::qWait(50);
        QCOMPARE(seen.size(), 1);
    }
};

QTEST_GUILESS_MAIN(SessionEndTest)
#include "SessionEndTest.moc"
