// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology sees of a window: its accessible tree, as Qt hands it to AT-SPI.

#include <QAccessible>
#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace accessible_tree {

// Qt's name of a role ("PushButton", "SpinBox", ...).
inline QString RoleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Every interface below root, depth first, root included; visit returns false to stop.
inline void Walk(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& visit, int depth = 0)
{
    if (root == nullptr || !root->isValid() || depth > 12) return;
    if (!visit(root)) return;
    for (int i = 0; i < root->childCount(); ++i) Walk(root->child(i), visit, depth + 1);
}

inline QAccessibleInterface* Of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// "Role:name" of every visible interface below root with a non-empty name or one of the
// given roles (which must then have a name too).
inline QStringList Named(QAccessibleInterface* root)
{
    QStringList out;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (iface->state().invisible) return false;
        const QString name = iface->text(QAccessible::Name);
        if (!name.isEmpty()) out << RoleName(iface->role()) + QLatin1Char(':') + name;
        return true;
    });
    return out;
}

// The first interface below root with this role and name, or null.
inline QAccessibleInterface* Find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    QAccessibleInterface* found = nullptr;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (found != nullptr) return false;
        if (iface->role() == role && iface->text(QAccessible::Name) == name) found = iface;
        return found == nullptr;
    });
    return found;
}

// The interfaces of these roles below root (visible ones) that have no name.
inline QStringList Unnamed(QAccessibleInterface* root, const QList<QAccessible::Role>& roles)
{
    QStringList out;
    Walk(root, [&](QAccessibleInterface* iface) {
        if (iface->state().invisible) return false;
        if (roles.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject* object = iface->object();
            out << RoleName(iface->role()) + QLatin1Char(' ') +
                       (object != nullptr ? object->objectName() : QStringLiteral("(no object)"));
        }
        return true;
    });
    return out;
}

}  // namespace accessible_tree
