// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace scratchwell {

namespace {

constexpr char MarkProperty[] = "scratchwell_speakAsWindow";

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->property(MarkProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

}  // namespace

void SpeakAsWindow(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    widget->setProperty(MarkProperty, true);
    // A window's interface is made while the window is constructed, before the mark: the
    // one made then goes, and the next query makes this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made != nullptr && made->role() != QAccessible::Window)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace scratchwell
