// SPDX-License-Identifier: GPL-3.0-or-later
// What keyboard and screen-reader users meet in the dialogs: accessible names and roles, the
// timing fields as spin boxes, the tab order, buttons that hold their translated captions, the
// pointer over the progress window's Cancel, message boxes read as they open, and the About
// picture at the screen's pixel ratio. Run at 1x and, as a second test, at QT_SCALE_FACTOR=2.
#include "AccessibleTree.h"
#include "BusyPointer.h"
#include "FakeServices.h"
#include "ProgramTranslations.h"
#include "QtDialogs.h"
#include "StatusWindowAccess.h"
#include "codeMain.h"
#include "frmAbout.h"
#include "frmClearBar.h"
#include "frmOptions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace scratchwell;
using namespace accessible_tree;

namespace {

const QList<QAccessible::Role> NamedRoles{
    QAccessible::PushButton,   QAccessible::CheckBox, QAccessible::List,    QAccessible::Table,  QAccessible::SpinBox,
    QAccessible::EditableText, QAccessible::PageTab,  QAccessible::Graphic, QAccessible::Dialog, QAccessible::Window};

// The widgets Tab reaches, in the order it reaches them.
QList<QWidget*> TabChain(QWidget* window)
{
    QList<QWidget*> chain;
    QWidget* w = window;
    do {
        w = w->nextInFocusChain();
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window) chain << w;
    } while (w != window && chain.size() < 100);
    return chain;
}

// A chain in reading order: each next widget begins lower on the window, or on the same line
// further right.
QString OutOfReadingOrder(const QList<QWidget*>& chain)
{
    for (int i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(chain[i - 1]->window(), QPoint()), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(chain[i]->window(), QPoint()), chain[i]->size());
        const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
        if (sameLine ? b.left() < a.left() : b.top() < a.top())
            return chain[i - 1]->objectName() + QStringLiteral(" before ") + chain[i]->objectName();
    }
    return {};
}

struct OptionsDialog {
    fakes::FakeServices fakes;
    codeMain state;
    std::unique_ptr<frmOptions> dialog;
    OptionsDialog()
    {
        state.FirstRun = true;
        dialog = std::make_unique<frmOptions>(state, fakes.services, nullptr);
        dialog->show();
    }
    QTabWidget* tabs() const { return dialog->findChild<QTabWidget*>(QStringLiteral("tbsOptions")); }
};

}  // namespace

class AccessibilityTest final : public QObject {
    Q_OBJECT

private slots:
    // As with a screen reader running: the widgets' interfaces are asked for as they are set up.
    void initTestCase()
    {
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) { (void)event->accessibleInterface(); });
        QAccessible::setActive(true);
    }
    void cleanup() { SetBusyPointer(false); }

    // On every page each control has a name, and the page's own controls read as they look.
    void optionsDialogIsNamed_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        // First: the program's first dialog is the one whose controls were set up before the
        // way they are read was.
        QTest::newRow("Timing") << 2
                                << QStringList{"SpinBox:Search Temporary Folders every",
                                               "SpinBox:If the number of files exceed",
                                               "SpinBox:search Temporary Folders every"};
        QTest::newRow("Folders") << 0
                                 << QStringList{"List:Temporary folders", "Button:Add", "Button:Remove", "Button:Clear",
                                                "CheckBox:Validate"};
        QTest::newRow("Sounds") << 1
                                << QStringList{"CheckBox:Enable sound effects",
                                               "EditableText:Soundfile:", "Button:Pick...", "Button:Play",
                                               "Button:Stop"};
        QTest::newRow("Exclusions") << 3 << QStringList{"List:Exclusions", "Button:Add"};
        QTest::newRow("Boot") << 4 << QStringList{"CheckBox:Run Scratchwell every time you start your computer"};
    }
    void optionsDialogIsNamed()
    {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        OptionsDialog o;
        o.tabs()->setCurrentIndex(page);
        QAccessibleInterface* root = Of(o.dialog.get());
        QCOMPARE(root->text(QAccessible::Name), QStringLiteral("Options"));
        const QStringList named = Named(Of(o.tabs()->currentWidget()));
        for (const QString& item : expected)
            QVERIFY2(named.contains(item), qPrintable(item + " not in " + named.join(" | ")));
        QCOMPARE(Unnamed(root, NamedRoles), QStringList{});
        for (const char* tab : {"PageTab:Folders", "PageTab:Sounds", "PageTab:Timing", "PageTab:Exclusions",
                                "PageTab:Boot", "PageTab:Keep"})
            QVERIFY2(Named(root).contains(QString::fromLatin1(tab)), tab);
        // The scroll bars beside the numbers are no second, unnamed control.
        QStringList scrollBars;
        Walk(root, [&scrollBars](QAccessibleInterface* iface) {
            if (iface->role() == QAccessible::ScrollBar && !iface->state().invisible && iface->object() != nullptr &&
                iface->object()->objectName().startsWith(QLatin1String("tbTime_")))
                scrollBars << iface->object()->objectName();
            return true;
        });
        QCOMPARE(scrollBars, QStringList{});
    }

    // The timing numbers are spin boxes with their value, range, step and unit, and setting the
    // value through the interface sets the number.
    void timingFieldsAreSpinBoxes_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("valueText");
        QTest::newRow("short") << "Search Temporary Folders every"
                               << "tbTime_txtShortSec" << 10 << 65 << 1 << "10 seconds";
        QTest::newRow("files") << "If the number of files exceed"
                               << "tbTime_txtNumFiles" << 250 << 32760 << 10 << "250 files";
        QTest::newRow("long") << "search Temporary Folders every"
                              << "tbTime_txtLongSec" << 30 << 65 << 1 << "30 seconds";
    }
    void timingFieldsAreSpinBoxes()
    {
        QFETCH(QString, label);
        QFETCH(QString, box);
        QFETCH(int, value);
        QFETCH(int, maximum);
        QFETCH(int, step);
        QFETCH(QString, valueText);
        OptionsDialog o;
        o.tabs()->setCurrentIndex(2);
        QAccessibleInterface* spin = Find(Of(o.dialog.get()), QAccessible::SpinBox, label);
        QVERIFY(spin != nullptr);
        QCOMPARE(spin->object()->objectName(), box);
        QAccessibleValueInterface* number = spin->valueInterface();
        QVERIFY(number != nullptr);
        QCOMPARE(number->currentValue().toInt(), value);
        QCOMPARE(number->minimumValue().toInt(), 1);
        QCOMPARE(number->maximumValue().toInt(), maximum);
        QCOMPARE(number->minimumStepSize().toInt(), step);
        QCOMPARE(spin->text(QAccessible::Value), valueText);
        number->setCurrentValue(7);
        QCOMPARE(qobject_cast<QLineEdit*>(spin->object())->text(), QStringLiteral("7"));
    }

    // Tab goes through each page's controls as they are read: top to bottom, left to right.
    void tabOrderIsTheVisualOrder_data()
    {
        QTest::addColumn<int>("page");
        for (int page = 0; page < 6; ++page) QTest::newRow(qPrintable(QString::number(page))) << page;
    }
    void tabOrderIsTheVisualOrder()
    {
        QFETCH(int, page);
        OptionsDialog o;
        o.tabs()->setCurrentIndex(page);
        for (QWidget* w : o.dialog->findChildren<QWidget*>()) w->setEnabled(true);
        QList<QWidget*> chain = TabChain(o.dialog.get());
        chain.removeIf([&](QWidget* w) { return !o.tabs()->currentWidget()->isAncestorOf(w); });
        QVERIFY(chain.size() >= 1);
        QCOMPARE(OutOfReadingOrder(chain), QString());
    }

    // In German every button holds its caption with the style's margins.
    void buttonsHoldTheirTranslatedCaptions()
    {
        ProgramTranslations german(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(german.programTranslated());
        OptionsDialog o;
        QWidget owner;
        frmClearBar bar(&owner);
        bar.show();
        fakes::FakeServices fakes;
        codeMain state;
        frmAbout about(state, fakes.services, nullptr);
        about.show();
        QStringList cut;
        for (QWidget* window :
             {static_cast<QWidget*>(o.dialog.get()), static_cast<QWidget*>(&bar), static_cast<QWidget*>(&about)})
            for (QPushButton* button : window->findChildren<QPushButton*>())
                if (button->isVisibleTo(window) && button->width() < button->sizeHint().width())
                    cut << QStringLiteral("%1 \"%2\" %3 < %4")
                               .arg(button->objectName(), button->text())
                               .arg(button->width())
                               .arg(button->sizeHint().width());
        QCOMPARE(cut, QStringList{});
    }

    // While a clear shows busy, the pointer over Cancel is the arrow, and busy again beside it.
    void cancelHasTheNormalPointer()
    {
        QWidget owner;
        frmClearBar bar(&owner);
        bar.show();
        auto* cancel = bar.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        SetBusyPointer(true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(cancel, &enter);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(cancel, &leave);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QApplication::sendEvent(cancel, &enter);
        SetBusyPointer(false);  // the clear ends with the pointer over Cancel
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QApplication::sendEvent(cancel, &leave);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A message box is named by its title and carries its text, which screen readers read
    // as it opens.
    void messageBoxesCarryTheirText()
    {
        QtDialogs dialogs;
        QString name;
        QString description;
        int width = 0;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) return;
            width = box->width();
            name = Of(box)->text(QAccessible::Name);
            description = Of(box)->text(QAccessible::Description);
            box->close();
        });
        dialogs.messageBox(nullptr, QStringLiteral("/tmp/x\n\nFile Not Found"),
                           QStringLiteral("Scratchwell - Execute Error:"), MessageIcon::Error, MessageButtons::Ok);
        QCOMPARE(name, QStringLiteral("Scratchwell - Execute Error:"));
        QCOMPARE(description, QStringLiteral("/tmp/x\n\nFile Not Found"));
        // Wide enough for its title beside a window manager's buttons, though the text is short.
        const int title = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont))
                              .horizontalAdvance(QStringLiteral("Scratchwell - Execute Error:"));
        const int room = QGuiApplication::primaryScreen()->availableGeometry().width() * 3 / 5;  // no wider
        QVERIFY2(width >= std::min(title + 100, room),
                 qPrintable(QStringLiteral("%1 for a title of %2").arg(width).arg(title)));
    }

    // The About box: named controls, and flames drawn at the screen's pixel ratio from a strip
    // of that many device pixels, not a small one scaled up.
    void aboutBoxIsNamedAndSharp()
    {
        fakes::FakeServices fakes;
        codeMain state;
        frmAbout about(state, fakes.services, nullptr);
        about.show();
        QAccessibleInterface* root = Of(&about);
        QCOMPARE(root->text(QAccessible::Name), QStringLiteral("About Scratchwell"));
        QVERIFY(Named(root).contains(QStringLiteral("Button:Okay, I've memorized it...")));
        const qreal ratio = about.devicePixelRatioF();
        const QPixmap cell = about.AnimCell(5);
        QCOMPARE(cell.devicePixelRatio(), ratio > 1 ? 2.0 : 1.0);
        QCOMPARE(cell.deviceIndependentSize().toSize(), QSize(30, 60));
        auto* flame = about.findChild<QLabel*>(QStringLiteral("AnimPic0"));
        QCOMPARE(flame->size(), QSize(30, 60));
        if (ratio > 1) {
            // Its own detail: not every 2 x 2 block of one colour, as a doubled 1x picture is.
            const QImage image = cell.toImage();
            int blocksOfOne = 0, blocks = 0;
            for (int y = 0; y + 1 < image.height(); y += 2)
                for (int x = 0; x + 1 < image.width(); x += 2) {
                    ++blocks;
                    const QRgb c = image.pixel(x, y);
                    if (image.pixel(x + 1, y) == c && image.pixel(x, y + 1) == c && image.pixel(x + 1, y + 1) == c)
                        ++blocksOfOne;
                }
            QVERIFY2(blocksOfOne < blocks * 9 / 10,
                     qPrintable(QStringLiteral("%1 of %2").arg(blocksOfOne).arg(blocks)));
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
