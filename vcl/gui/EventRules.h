#pragma once
// The event rules of the layer, apart from any form or control.
//
// A change that our own code makes raises the affected handler itself, at
// once, nested, before the setter returns (NestedChange); its error goes on to
// the step that made the change. Input comes in through Qt's signals and
// events (UserInput, Dispatch): at the outermost level its error is reported;
// when Qt calls our code back from inside one of our own calls into Qt
// (CallQt, e.g. the focus-out that a focus change delivers), the error is kept
// and rethrown by that call once Qt has returned, so that it ends the
// outermost handler. No exception travels through Qt's frames.

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QWidget>

#include <exception>
#include <functional>
#include <utility>

namespace vcl {

// How an error of input is reported at the outermost level: the application
// sets its standard error report here.
extern std::function<void(const std::exception& error)> OnInputError;

// Runs as each modal scope ends, once the window before is active again: the
// box took the pointer's moves while it was open (the forms' hint looks again).
extern std::function<void()> OnModalEnd;

// The error kept for the call into Qt under way; none at the outermost level.
inline std::exception_ptr* KeptForQtCall = nullptr;

// Runs a step for input from Qt; true when it ran to its end.
bool Dispatch(const std::function<void()>& step);

// Inside a catch: the error being handled is kept for the call into Qt under
// way, else reported.
void TakeCurrentError();

// A control's event for input: the user typed, clicked or picked, or Qt moved
// the focus or closed the window. True when the handler ran to its end.
template <class Event, class... Arguments> bool UserInput(const Event& event, Arguments&&... arguments)
{
    return !event || Dispatch([&] { event(arguments...); });
}

// A control's event for a change that our own code made: at once, nested.
template <class Event, class... Arguments> void NestedChange(const Event& event, Arguments&&... arguments)
{
    if (event) event(std::forward<Arguments>(arguments)...);
}

// Runs one step of ours that calls into Qt, where Qt may call our handlers
// back synchronously; their first error is rethrown here.
template <class Step> void CallQt(Step&& step)
{
    std::exception_ptr error;
    {
        const QScopedValueRollback callingQt(KeptForQtCall, &error);
        step();
    }
    if (error) std::rethrow_exception(error);
}

// The window that was active when this was made; Restore makes it active
// again, as the platform returns to the window that opened a box, without
// waiting for the window system, so that the focus is back before the step
// that opened the box goes on.
class TActiveWindowBefore {
public:
    explicit TActiveWindowBefore(QWidget* window = QApplication::activeWindow()) : window_(window) {}
    void Restore() const;

private:
    QPointer<QWidget> window_;
};

// While a modal loop runs inside a handler, what the user does there is new
// input at the outermost level again, not a re-entry of the handler's call.
// Afterwards the window that was active before is active again.
class TModalScope {
public:
    TModalScope() : outer_(std::exchange(KeptForQtCall, nullptr)) {}
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    std::exception_ptr* outer_;
    TActiveWindowBefore before_;
};

}  // namespace vcl
