// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutostartStore.h"

namespace scratchwell {

// $XDG_CONFIG_HOME/autostart/<app id>.desktop, with Exec quoted as the Desktop Entry
// specification requires. Written to a new file and renamed over the old one. The entry
// that earlier versions wrote (scratchwell.desktop) counts as the entry while there is no
// new one, and goes when the entry is written or removed.
class XdgAutostartStore final : public AutostartStore {
public:
    // configHome: the XDG config folder; empty means $XDG_CONFIG_HOME or ~/.config.
    explicit XdgAutostartStore(QString configHome = {});

    QString readCommand() const override;
    // A path that is not UTF-8 cannot stand in an entry (its text must be UTF-8): refused
    // with EILSEQ's reason.
    QString writeCommand(const QByteArray& programPath) override;
    QString remove() override;
    QString entryPath() const override;

    // The Exec value that starts exactly programPath, and its inverse.
    static QString quoteExec(const QString& programPath);
    static QString unquoteExec(const QString& execValue);

private:
    QString legacyEntryPath() const;
    static QString readCommandOf(const QString& path);
    static QString removeFile(const QString& path);

    QString configHome_;
};

}  // namespace scratchwell
