// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimingFieldAccessible.h"

#include "SpinScrollBar.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

namespace scratchwell {

namespace {

// Presents a line edit and the scroll bar beside it to assistive technology as one spin box.
// SpeakAsSpinBox installs the factory and stores the bar and the unit as properties of the box;
// the factory later knows the box by that property. The box's interface reads the bar at each
// query and keeps no number of its own, and each change of the bar is announced as a change of the
// box.
constexpr char ScrollProperty[] = "scratchwell_spinScroll";
constexpr char UnitProperty[] = "scratchwell_spinUnit";

SpinScrollBar* scrollOf(const QObject* box)
{
    // Null for a line edit without the property. SpinScrollBar has no Q_OBJECT, so qobject_cast
    // could not tell it from a plain QScrollBar.
    return dynamic_cast<SpinScrollBar*>(box->property(ScrollProperty).value<QObject*>());
}

class SpinFieldInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinFieldInterface(QLineEdit* box) : QAccessibleWidget(box, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller gets a void pointer, so the cast must pick the value interface's own base; a
        // plain this would point at the wrong part of the object.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // With number 5, top 60 and unit "s" the value reads "5 s" and the description "1 - 60 s"; a
    // description set on the widget wins over the range.
    QString text(QAccessible::Text t) const override
    {
        const SpinScrollBar* scroll = scrollOf(object());
        const QString unit = object()->property(UnitProperty).toString();
        if (scroll != nullptr && t == QAccessible::Value)
            return QStringLiteral("%1 %2").arg(scroll->number()).arg(unit);
        if (scroll != nullptr && t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return QStringLiteral("%1 - %2 %3").arg(1).arg(scroll->top()).arg(unit);
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override
    {
        const SpinScrollBar* scroll = scrollOf(object());
        return scroll != nullptr ? scroll->number() : 0;
    }
    void setCurrentValue(const QVariant& value) override
    {
        // The bar clamps to its range: with a top of 60, 75 becomes 60 and 0 becomes 1.
        if (SpinScrollBar* scroll = scrollOf(object())) scroll->setNumber(value.toInt());
    }
    QVariant maximumValue() const override
    {
        const SpinScrollBar* scroll = scrollOf(object());
        return scroll != nullptr ? scroll->top() : 0;
    }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override
    {
        const SpinScrollBar* scroll = scrollOf(object());
        return scroll != nullptr ? scroll->singleStep() : 1;
    }
};

// The bar beside the box: not shown to assistive technology.
class HiddenBarInterface final : public QAccessibleWidget {
public:
    // The SpinBox role also keeps this interface from being dropped in SpeakAsSpinBox, which
    // deletes those with another role.
    explicit HiddenBarInterface(QWidget* bar) : QAccessibleWidget(bar, QAccessible::SpinBox) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* timingFieldFactory(const QString&, QObject* object)
{
    if (auto* box = qobject_cast<QLineEdit*>(object); box != nullptr && scrollOf(box) != nullptr)
        return new SpinFieldInterface(box);
    if (auto* bar = dynamic_cast<SpinScrollBar*>(object)) return new HiddenBarInterface(bar);
    return nullptr;
}

}  // namespace

void SpeakAsSpinBox(QLineEdit* box, SpinScrollBar* scroll, const QString& unit)
{
    static const bool installed = [] {
        QAccessible::installFactory(timingFieldFactory);
        return true;
    }();
    (void)installed;
    // Stored before the queries below, since the factory recognises the box by this property. The
    // pointer is not owned: the bar must outlive queries on the box.
    box->setProperty(ScrollProperty, QVariant::fromValue<QObject*>(scroll));
    box->setProperty(UnitProperty, unit);
    // Interfaces made before (a screen reader running asks as the controls are set up) go;
    // the next query makes these.
    for (QObject* made : {static_cast<QObject*>(box), static_cast<QObject*>(scroll)})
        if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(made);
            known != nullptr && known->role() != QAccessible::SpinBox)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    // With box as context, the connection ends when the box is destroyed.
    QObject::connect(scroll, &QScrollBar::valueChanged, box, [box, scroll] {
        QAccessibleValueChangeEvent event(box, scroll->number());
        QAccessible::updateAccessibility(&event);
    });
}

}  // namespace scratchwell
