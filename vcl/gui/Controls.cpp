#include "Controls.h"

#include "EventRules.h"
#include "Exceptions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVariant>

#include <array>
#include <utility>

namespace vcl {

bool TControl::BindEvent(std::string_view eventName, const TNotifyEvent& handler)
{
    // Each entry points at the member that holds the handler, so binding a name again replaces the
    // earlier handler.
    for (const auto& [name, event] : namedEvents_) {
        if (name != eventName) continue;
        *event = handler;
        return true;
    }
    return false;
}

bool TControl::BindEvent(std::string_view eventName, const TKeyEvent& handler)
{
    if (eventName != "OnKeyDown") return false;
    OnKeyDown = handler;
    return true;
}

void TControl::SetEnabled(bool enabled)
{
    // Enabled() is the control's own setting, so disabling still takes effect on a control that is
    // already greyed by its container.
    if (Enabled() == enabled) return;
    CallQt([&] {
        // Qt would move the focus on to the next control, perhaps a button
        // that Enter then presses; on the platform the focus goes to no other
        // control, keys go nowhere and Tab starts again at the first one.
        QWidget* focus = QApplication::focusWidget();
        // This must come before setEnabled: FocusLeft then finds no focus widget and leaves OnExit
        // alone.
        if (!enabled && focus && (focus == &self_ || self_.isAncestorOf(focus))) focus->clearFocus();
        self_.setEnabled(enabled);
    });
}

void TControl::SetFocus()
{
    if (!self_.isEnabled() || !self_.isVisible())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    CallQt([&] { self_.setFocus(Qt::OtherFocusReason); });
}

void TControl::FocusLeft(const QFocusEvent& event)
{
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return;
    default:
        break;
    }
    // Qt names the new focus widget before it delivers the focus-out.
    const QWidget* next = QApplication::focusWidget();
    // Focus that went nowhere, or to a child of this control, has not left it for another control.
    if (!next || next == &self_ || self_.isAncestorOf(next) || next->window() != self_.window()) return;
    UserInput(OnExit, &self_);
}

bool TControl::KeyWentDown(const QKeyEvent& event)
{
    if (!OnKeyDown) return false;
    Word key = VirtualKeyOf(event.key());
    // An unmapped key must stop here, or its 0 would read below as a swallowed key.
    if (key == 0) return false;
    const TShiftState shift = ShiftStateOf(event.modifiers());
    UserInput(OnKeyDown, &self_, key, shift);
    // The handler gets key by reference; if it throws before changing key, Qt still handles the
    // key.
    return key == 0;
}

QString GetShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.first(bar);
}

QString GetLongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.sliced(bar + 1);
}

QString HintOf(const QObject& object) { return object.property("Hint").toString(); }

QString LongHintAt(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString hint = HintOf(*widget);
        if (!hint.isEmpty()) return GetLongHint(hint);
        if (widget->isWindow()) break;
    }
    return {};
}

void ApplyHint(QWidget& control)
{
    const auto showsHint = [](const QWidget* w) { return w && w->property("ShowHint").toBool(); };
    const QString hint = HintOf(control);
    const bool shown = showsHint(&control) || showsHint(control.parentWidget());
    control.setToolTip(shown ? GetShortHint(hint) : QString());
    if (!hint.isEmpty()) control.setAccessibleDescription(GetLongHint(hint));
}

Word VirtualKeyOf(int qtKey)
{
    static constexpr std::array<std::pair<int, Word>, 20> named = {{
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, VK_DELETE},
    }};
    // Digits and letters have the codes of their ASCII capitals, F1 to F12 run from 112.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<Word>(qtKey);
    // Key_F5, for example, gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<Word>(112 + (qtKey - Qt::Key_F1));
    for (const auto& [qt, vk] : named)
        if (qt == qtKey) return vk;
    return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState state;
    if (modifiers & Qt::ShiftModifier) state.Include(ssShift);
    if (modifiers & Qt::AltModifier) state.Include(ssAlt);
    if (modifiers & Qt::ControlModifier) state.Include(ssCtrl);
    return state;
}

}  // namespace vcl
