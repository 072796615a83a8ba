#include "platform/qt/AccessibleSlider.h"

#include <QAbstractSlider>
#include <QAccessibleWidget>
#include <QVariant>

#include <cmath>
#include <memory>

namespace jovra::AccessibleSlider {
namespace {

constexpr const char* kScaleProperty = "jovraAccessibleScale";
using SharedScale = std::shared_ptr<const Scale>;

class ScaledSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ScaledSlider(QAbstractSlider* slider, SharedScale scale)
        : QAccessibleWidget(slider, QAccessible::Slider), scale_(std::move(scale)) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? scale_->shown() : QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return scale_->figure(slider()->value()); }
    void setCurrentValue(const QVariant& value) override {
        // A value that is not a number says nothing about where the slider should be:
        // it stays, rather than falling on the step a non-number maps to.
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(number)) return;
        slider()->setValue(scale_->step(number));
    }
    QVariant minimumValue() const override { return scale_->figure(slider()->minimum()); }
    QVariant maximumValue() const override { return scale_->figure(slider()->maximum()); }
    // A screen reader reads as many decimals as the step has.
    QVariant minimumStepSize() const override {
        return scale_->figure(slider()->minimum() + slider()->singleStep()) - scale_->figure(slider()->minimum());
    }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }

    SharedScale scale_;
};

QAccessibleInterface* scaled(const QString&, QObject* object) {
    auto* slider = qobject_cast<QAbstractSlider*>(object);
    if (!slider) return nullptr;
    const QVariant scale = slider->property(kScaleProperty);
    if (!scale.canConvert<SharedScale>()) return nullptr;
    return new ScaledSlider(slider, scale.value<SharedScale>());
}

}  // namespace

void set(QAbstractSlider* slider, Scale scale) {
    static const bool installed = [] {
        QAccessible::installFactory(scaled);
        return true;
    }();
    (void)installed;
    slider->setProperty(kScaleProperty,
                        QVariant::fromValue(SharedScale(std::make_shared<const Scale>(std::move(scale)))));
}

}  // namespace jovra::AccessibleSlider
