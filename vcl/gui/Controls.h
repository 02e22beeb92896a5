#pragma once
// What every control of the layer shares: the after-layout notification, the
// events bound by name from a stored layout, enabling, focus, the hint, and
// the focus-leaving and key-down events of a windowed control.

#include "Events.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

class TControl {
public:
    explicit TControl(QWidget* self) : self_(*self) {}
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Runs once the whole stored layout has been read into the form.
    virtual void Loaded() {}

    // Binds the handler that the layout names for eventName ("OnClick", ...);
    // false when this kind of control has no such event.
    bool BindEvent(std::string_view eventName, const TNotifyEvent& handler);
    bool BindEvent(std::string_view eventName, const TKeyEvent& handler);

    // The control's own setting; a control inside a disabled container keeps it.
    bool Enabled() const { return !self_.testAttribute(Qt::WA_ForceDisabled); }
    // Disabling the focused control leaves the focus on no control; OnExit does not run.
    void SetEnabled(bool enabled);
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window".
    void SetFocus();

    // The focus moved from this control to another control of the same
    // window (not to another window, a menu or a drop-down list).
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;

protected:
    // The events a kind of control adds to OnExit, by name, each with the member that holds its handler.
    using TNamedEvents = std::initializer_list<std::pair<std::string_view, TNotifyEvent*>>;
    void NameEvents(TNamedEvents events) { namedEvents_.insert(namedEvents_.end(), events); }

    // For the focusOutEvent and keyPressEvent of a windowed control; KeyWentDown
    // is true when the handler swallowed the key.
    void FocusLeft(const QFocusEvent& event);
    bool KeyWentDown(const QKeyEvent& event);

    QWidget& self_;

private:
    std::vector<std::pair<std::string_view, TNotifyEvent*>> namedEvents_{{"OnExit", &OnExit}};
};

// A window whose modal display a button of it ends with the button's modal
// result (a form), so that the controls need not know the forms.
class TModalWindow {
public:
    virtual void SetModalResult(int result) = 0;

protected:
    ~TModalWindow() = default;
};

// A windowed control: one that takes the focus, over the Qt widget that draws
// it. Leaving it runs OnExit and a key going down runs OnKeyDown, as for
// every windowed control of the platform.
template <class QtWidget> class TWinControl : public QtWidget, public TControl {
public:
    explicit TWinControl(QWidget* parent) : QtWidget(parent), TControl(this) {}

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QtWidget::focusOutEvent(event);
        FocusLeft(*event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!KeyWentDown(*event)) QtWidget::keyPressEvent(event);
    }
};

// A hint "short|long": the part before the first "|", and the part after it;
// a hint without "|" is both.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);

// The hint stored on a control or menu item, the layout's "Hint" setting as it gives it.
QString HintOf(const QObject& object);

// The long hint of the nearest control, from widget out through its
// containers, whose hint is not empty; "" when there is none.
QString LongHintAt(const QWidget* widget);

// A control shows its short hint as a tooltip only when it or its container
// has the layout's "ShowHint" setting; assistive technology reads its long hint
// as its description.
void ApplyHint(QWidget& control);

// The platform's virtual key code of a Qt key, 0 for keys the program never names.
Word VirtualKeyOf(int qtKey);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);

}  // namespace vcl
