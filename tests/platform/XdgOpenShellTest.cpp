// SPDX-License-Identifier: GPL-3.0-or-later
#include "StubXdgOpen.h"
#include "XdgOpenShell.h"

#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using scratchwell::XdgOpenShell;

namespace {

// Opens target and waits for the one result.
std::optional<int> openAndWait(XdgOpenShell& shell, const QByteArray& target, bool asUrl = false)
{
    QObject context;
    std::optional<int> result;
    int calls = 0;
    const auto finished = [&](int r) {
        result = r;
        ++calls;
    };
    if (asUrl) shell.openUrl(QString::fromUtf8(target), &context, finished);
    else
        shell.openPath(target, &context, finished);
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) return std::nullopt;
    QTest::qWait(0);
    if (calls != 1) qFatal("finished ran %d times", calls);
    return result;
}

}  // namespace

class XdgOpenShellTest final : public QObject {
    Q_OBJECT

private slots:
    // xdg-open's exit status tells the result: 2 the file is gone, 3 and 4 no program.
    void exitStatusGivesResult_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("result");
        QTest::newRow("opened") << 0 << 33;
        QTest::newRow("refused argument") << 1 << 3;
        QTest::newRow("file missing") << 2 << 2;
        QTest::newRow("no tool") << 3 << 31;
        QTest::newRow("action failed") << 4 << 31;
        QTest::newRow("killed") << -1 << 31;
    }
    void exitStatusGivesResult()
    {
        QFETCH(int, exitCode);
        QFETCH(int, result);
        QTemporaryDir dir;
        StubXdgOpen stub(exitCode < 0 ? 0 : exitCode, exitCode < 0 ? "kill -9 $$" : "");
        XdgOpenShell shell;
        QCOMPARE(openAndWait(shell, QFile::encodeName(dir.path())), std::optional<int>(result));
        QCOMPARE(stub.argument(), QFile::encodeName(dir.path()));
    }

    // A name that is not UTF-8 reaches xdg-open as its exact bytes; so does a mailto link.
    void argumentBytesExact()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + "/bad\xff\xfe name\n.txt";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        StubXdgOpen stub(0);
        XdgOpenShell shell;
        QCOMPARE(openAndWait(shell, path), std::optional<int>(33));
        QCOMPARE(stub.argument(), path);
        QCOMPARE(openAndWait(shell, "mailto:someone@example.com", true), std::optional<int>(33));
        QCOMPARE(stub.argument(), QByteArray("mailto:someone@example.com"));
    }

    // A path that is gone answers at once, without running anything.
    void gonePathsAnswerFileNotFound()
    {
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path());
        QVERIFY(::symlink("missing", (base + "/dangling").constData()) == 0);
        StubXdgOpen stub(0);
        XdgOpenShell shell;
        for (const QByteArray& path :
             {base + "/missing.txt", base + "/no/such/folder/", base + "/dangling", QByteArray()})
            QCOMPARE(openAndWait(shell, path), std::optional<int>(2));
        QVERIFY(!stub.ran());
    }

    void noXdgOpenMeansNoApplication()
    {
        QTemporaryDir dir;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.path()));
        XdgOpenShell shell;
        const auto result = openAndWait(shell, QFile::encodeName(dir.path()));
        qputenv("PATH", oldPath);
        QCOMPARE(result, std::optional<int>(31));
    }

    // Some desktops keep xdg-open running with the program: after the time limit it counts
    // as started, and its later failure changes nothing.
    void stillRunningCountsAsStarted()
    {
        QTemporaryDir dir;
        StubXdgOpen stub(3, "sleep 1");
        XdgOpenShell shell(100ms);
        QObject context;
        QList<int> results;
        shell.openPath(QFile::encodeName(dir.path()), &context, [&](int r) { results << r; });
        QTRY_COMPARE_WITH_TIMEOUT(results, QList<int>{33}, 5000);
        QVERIFY(!stub.ended());
        QTRY_VERIFY_WITH_TIMEOUT(stub.ended(), 10000);
        QTest::qWait(200);  // the exit arrives meanwhile and is only reaped
        QCOMPARE(results, QList<int>{33});
    }

    // The callback may run a nested event loop, as the error box of a failed open does: the
    // child's end is still readable in there and the watch must outlive neither its own
    // notifier nor a second report. Several opens at once fail together.
    void nestedEventLoopInCallback_data()
    {
        QTest::addColumn<bool>("messageBox");
        QTest::newRow("event loop") << false;
        QTest::newRow("message box") << true;
    }
    void nestedEventLoopInCallback()
    {
        QFETCH(bool, messageBox);
        QTemporaryDir dir;
        StubXdgOpen stub(3);
        XdgOpenShell shell;
        QObject context;
        QList<int> results;
        const auto showFailure = [&](int result) {
            results << result;
            if (messageBox) {
                QMessageBox box(QMessageBox::Critical, "Scratchwell - Execute Error:", "no program");
                QTimer::singleShot(300, &box, &QMessageBox::accept);
                box.exec();
            } else {
                QEventLoop loop;
                QTimer::singleShot(300, &loop, &QEventLoop::quit);
                loop.exec();
            }
        };
        for (int i = 0; i < 3; ++i) shell.openPath(QFile::encodeName(dir.path()), &context, showFailure);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, 10000);
        QTest::qWait(500);
        QCOMPARE(results, (QList<int>{31, 31, 31}));
    }

    // A window closed before the result is not called back.
    void goneContextIsNotCalled()
    {
        QTemporaryDir dir;
        StubXdgOpen stub(3, "sleep 0.2");
        XdgOpenShell shell;
        auto context = std::make_unique<QObject>();
        bool called = false;
        shell.openPath(QFile::encodeName(dir.path()), context.get(), [&](int) { called = true; });
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(stub.ended(), 10000);
        QTest::qWait(200);
        QVERIFY(!called);
    }
};

QTEST_MAIN(XdgOpenShellTest)
#include "XdgOpenShellTest.moc"
