/*
 * Gives Qt an accessible interface of its own for tab and pin buttons, so that assistive tools
 * learn their selected or checked state and can press them. A factory registered once with Qt
 * inspects each object it is offered and declines the rest.
 */
#include "flightbar/views/BarAccessibility.h"

#include "flightbar/views/BarButton.h"

#include <QAccessibleWidget>

namespace jovra::BarAccessibility {
namespace {

// A tab says whether its pane is shown, PIN whether it is on; each presses as a click does.
class BarButtonAccessible : public QAccessibleWidget {
public:
    // The factory lets only tabs and pins through, so whatever is not a tab here is a pin and
    // becomes a check box. `state()` reads this role back to choose its flags.
    explicit BarButtonAccessible(BarButton* button)
        : QAccessibleWidget(
              button, button->buttonStyle() == BarButton::Style::tab ? QAccessible::PageTab : QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* button = static_cast<const BarButton*>(widget());
        if (role() == QAccessible::PageTab) {
            s.selectable = true;
            s.selected = button->selected();
        } else {
            s.checkable = true;
            s.checked = button->selected();
        }
        s.pressed = button->isDown();
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    // `click()` takes the same route as a mouse click, so the button's clicked handlers run and a
    // disabled button ignores it.
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<BarButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Returning null declines the object, and Qt goes on to its standard interface; caption and icon
// buttons take that path.
QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* button = dynamic_cast<BarButton*>(object);
    if (!button) return nullptr;
    const bool stateful =
        button->buttonStyle() == BarButton::Style::tab || button->buttonStyle() == BarButton::Style::pin;
    return stateful ? new BarButtonAccessible(button) : nullptr;
}

}  // namespace

void install() {
    // The static's initialiser runs on the first call only, so every button constructor may call
    // this. The comma expression supplies a value because `installFactory` returns none.
    static const bool installed = (QAccessible::installFactory(interfaceFor), true);
    (void)installed;
}

}  // namespace jovra::BarAccessibility
