// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using scratchwell::DesktopNotifications;

// Against a real bus: a private session bus of the test's own, with or without a
// notification server (a fake one that records each Notify call).
class DesktopNotificationsTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and a skip or failure here keeps them all from
    // running.
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed");
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import dbus, gi"}) != 0)
            QSKIP("python3-dbus or python3-gi is not installed");
        // Without a fork the daemon stays the child that bus_ can kill, and its address arrives on
        // the standard output read below.
        bus_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus_.waitForReadyRead(10000));
        const QByteArray address = bus_.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Must come before the first use of sessionBus(), which connects once and keeps that
        // connection. The fake server inherits the variable and so joins the same bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase()
    {
        // The server goes first, because stopServer() still asks the bus whether the name is gone.
        stopServer();
        bus_.kill();
        bus_.waitForFinished();
    }

    // The notice goes to the service at normal urgency (a byte, 1), with the program's icon
    // and its menu entry; the balloon is not asked for.
    void noticeGoesToTheService()
    {
        startServer();
        DesktopNotifications notifications("Scratchwell", "org.scratchwell.Scratchwell");
        int fallbacks = 0;
        notifications.Notify("Scratchwell", "Click its icon there.", [&] { ++fallbacks; });
        QTRY_VERIFY_WITH_TIMEOUT(!records().isEmpty(), 10000);
        // Leaves time for a late fallback or a second call to show up before both are counted.
        QTest::qWait(200);
        QCOMPARE(fallbacks, 0);
        const QList<QJsonObject> sent = records();
        QCOMPARE(sent.size(), 1);
        const QJsonObject call = sent.first();
        QCOMPARE(call["app_name"].toString(), QString("Scratchwell"));
        QCOMPARE(call["app_icon"].toString(), QString("org.scratchwell.Scratchwell"));
        QCOMPARE(call["summary"].toString(), QString("Scratchwell"));
        QCOMPARE(call["body"].toString(), QString("Click its icon there."));
        QCOMPARE(call["replaces_id"].toInt(), 0);
        // By the notification protocol, -1 leaves the expiry to the server, and the 0 above means
        // that no earlier notice is replaced.
        QCOMPARE(call["timeout"].toInt(), -1);
        const QJsonObject hints = call["hints"].toObject();
        QCOMPARE(hints["urgency"].toInt(), 1);
        // A JSON number does not show its D-Bus type, so the type is recorded and checked apart
        // from the value.
        QCOMPARE(call["hint_types"].toObject()["urgency"].toString(), QString("Byte"));
        QCOMPARE(hints["desktop-entry"].toString(), QString("org.scratchwell.Scratchwell"));
        stopServer();
    }

    // No service on the bus: the notice goes elsewhere, once.
    void noServiceFallsBack()
    {
        DesktopNotifications notifications("Scratchwell", "org.scratchwell.Scratchwell");
        int fallbacks = 0;
        notifications.Notify("Scratchwell", "text", [&] { ++fallbacks; });
        // Waits for the first fallback; the pause and second check after it catch a repeated one.
        QTRY_COMPARE_WITH_TIMEOUT(fallbacks, 1, 10000);
        QTest::qWait(200);
        QCOMPARE(fallbacks, 1);
    }

private:
    void startServer()
    {
        server_ = std::make_unique<QProcess>();
        server_->start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(FAKE_NOTIFICATIONS), dir_.filePath(QStringLiteral("calls"))});
        // The server's "ready" line is awaited so that no notice is sent before it can be
        // received.
        QVERIFY(server_->waitForReadyRead(10000));
        QCOMPARE(server_->readLine().trimmed(), QByteArray("ready"));
    }
    void stopServer()
    {
        // With no server running there is nothing to do, so the final clean-up may call this again
        // after a test has.
        if (!server_) return;
        server_->kill();
        server_->waitForFinished();
        server_.reset();
        // The name is gone once the bus has seen the server go.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications")));
    }
    QList<QJsonObject> records() const
    {
        QList<QJsonObject> out;
        QFile file(dir_.filePath(QStringLiteral("calls")));
        // A file not yet there means no calls so far, which lets a test poll from the start.
        if (!file.open(QIODevice::ReadOnly)) return out;
        // One JSON object per line; the newline at the end leaves an empty last piece, which is
        // skipped.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
        return out;
    }

    QProcess bus_;
    std::unique_ptr<QProcess> server_;
    QTemporaryDir dir_;
};

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(DesktopNotificationsTest)
#include "DesktopNotificationsTest.moc"
