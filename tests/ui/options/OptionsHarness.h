// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServices.h"
#include "LoadConfig.h"
#include "SettingsKeys.h"
#include "StatusWindowAccess.h"
#include "codeMain.h"
#include "frmOptions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace scratchwell::testing {

// Records what the dialog asks of the status window.
class FakeStatusWindow final : public StatusWindowAccess {
public:
    void SetTopMost(bool onTop) override { topMost.push_back(onTop); }
    void SetEnabled(bool on) override { enabled.push_back(on); }
    QWidget* Widget() override { return nullptr; }
    QVector<bool> topMost;
    QVector<bool> enabled;
};

// A check box reacts only on its indicator and text, not on the rest of its row.
inline void clickButton(QAbstractButton* button)
{
    const bool checkBox = qobject_cast<QCheckBox*>(button) != nullptr;
    const QPoint at =
        checkBox ? QPoint(std::min(8, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// The dialog with fake services, a shared state and, for normal mode, real folders.
struct OptionsHarness {
    fakes::FakeServices fakes;
    codeMain state;
    FakeStatusWindow status;
    QTemporaryDir temp;
    std::unique_ptr<frmOptions> dialog;
    // What the dialog is told it sees of the system's processes (the machine's own may differ).
    ProcessSight sight = ProcessSight::All;

    // A path below the temporary folder, ending with "/"; made on disk when exists is true.
    QString folder(const QString& name, bool exists = true) const
    {
        const QString path = temp.path() + u'/' + name;
        if (exists) QDir().mkpath(path);
        return path + u'/';
    }

    void storeOption(const QString& key, const QString& value) { fakes.settings.set(keys::Options, key, value); }

    void storeFolders(const QStringList& folders)
    {
        storeOption(keys::FolderCount, QString::number(folders.size()));
        for (int n = 1; n <= folders.size(); ++n) storeOption(keys::numbered(keys::TempFolder, n), folders.at(n - 1));
    }

    void storeExclusions(const QStringList& exclusions)
    {
        storeOption(keys::ExclusionCount, QString::number(exclusions.size()));
        for (int n = 1; n <= exclusions.size(); ++n)
            storeOption(keys::numbered(keys::Exclusion, n), exclusions.at(n - 1));
    }

    // Normal mode: what is stored is loaded into the shared state, as the program does.
    frmOptions& openNormal()
    {
        LoadConfig(state, fakes.settings);
        state.FirstRun = false;
        dialog = std::make_unique<frmOptions>(state, fakes.services, &status, nullptr, sight);
        dialog->show();
        return *dialog;
    }

    frmOptions& openFirstRun()
    {
        state.FirstRun = true;
        dialog = std::make_unique<frmOptions>(state, fakes.services, &status, nullptr, sight);
        dialog->show();
        return *dialog;
    }

    template <typename T>
    T* child(const QString& name) const
    {
        T* widget = dialog->findChild<T*>(name);
        if (widget == nullptr) qFatal("no control %s", qPrintable(name));
        return widget;
    }

    // Brings the control's page into view (pages out of view are disabled), as a user would.
    void showPageOf(QWidget* widget) const
    {
        for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
            const QVariant index = w->property("Index");
            if (index.isValid()) {
                child<QTabWidget>(QStringLiteral("tbsOptions"))->setCurrentIndex(index.toInt());
                return;
            }
        }
    }

    void click(const QString& name) const
    {
        auto* button = child<QAbstractButton>(name);
        showPageOf(button);
        clickButton(button);
    }
    bool enabled(const QString& name) const { return child<QWidget>(name)->isEnabled(); }
    bool okEnabled() const { return enabled(QStringLiteral("btnOK")); }

    // Messages only, as "title|text".
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& m : fakes.dialogs.messages()) out << m.title + u'|' + m.text;
        return out;
    }
};

}  // namespace scratchwell::testing
