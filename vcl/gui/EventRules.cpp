#include "EventRules.h"

#include <stdexcept>

namespace vcl {

std::function<void(const std::exception& error)> OnInputError;
std::function<void()> OnModalEnd;

namespace {

void Report(const std::exception& error)
{
    if (OnInputError) OnInputError(error);
}

}  // namespace

bool Dispatch(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (...) {
        TakeCurrentError();
        return false;
    }
}

void TakeCurrentError()
{
    // Qt called us back from inside one of our calls into it: the error
    // belongs to the handler that made that call.
    if (KeptForQtCall) {
        if (!*KeptForQtCall) *KeptForQtCall = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const std::exception& error) {
        Report(error);
    } catch (...) {
        Report(std::runtime_error("Unknown error"));
    }
}

void TActiveWindowBefore::Restore() const
{
    if (!window_ || !window_->isVisible() || QApplication::activeWindow() == window_) return;
    // A window where no control had the focus takes it back itself, as the platform's form does;
    // Qt would hand it to the first control of the window.
    if (!window_->focusWidget()) window_->setFocus(Qt::ActiveWindowFocusReason);
    window_->activateWindow();
    QApplication::setActiveWindow(window_);
}

TModalScope::~TModalScope()
{
    KeptForQtCall = outer_;
    before_.Restore();
    if (OnModalEnd) OnModalEnd();
}

}  // namespace vcl
