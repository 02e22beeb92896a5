#include "Application.h"

#include "Accessibility.h"
#include "Controls.h"
#include "Exceptions.h"
#include "Forms.h"
#include "Texts.h"

#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv), pointer_(QCursor::pos())
{
    Application = this;
    // The program ends when its main form closes, not with its last window.
    setQuitOnLastWindowClosed(false);
    installEventFilter(this);
    // Qt's file dialog keeps its history in a settings file of its own; the program writes no
    // file but its INI file and the user's units, so Qt's user settings go where none can be made.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    InstallAccessibleInterfaces();
}

TApplication::~TApplication()
{
    mainForm_ = nullptr;
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) delete form->data();
    forms_.clear();
    Application = nullptr;
}

QWidget* TApplication::ModalParent() const { return activeModalWidget() ? activeModalWidget() : activeWindow(); }

void TApplication::SetHint(std::string_view hint)
{
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::Adopt(TForm* form)
{
    forms_.emplace_back(form);
    if (!mainForm_) mainForm_ = form;
}

void TApplication::FormCreated(TForm* form) { form->DoCreate(); }

int TApplication::Run()
{
    if (!mainForm_) return 0;
    mainForm_->show();
    if (terminated_) return 0;
    return exec();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Not quit(): that closes every window once more, asking each OnClose again.
    exit(0);
}

void TApplication::ShowException(const std::exception& error)
{
    const auto* ours = dynamic_cast<const Exception*>(&error);
    const std::string message = ours ? ours->Message() : std::string(error.what());
    QMessageBox box(QMessageBox::Critical, ToQString(std::string_view(title_).substr(0, 63)), ToQString(message + "."),
        QMessageBox::Ok, ModalParent());
    box.setTextFormat(Qt::PlainText);
    TModalScope modal;
    box.exec();
}

void TApplication::ReportCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Unknown error"));
    }
}

bool TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (...) {
        TakeCurrentException();
        return false;
    }
}

void TApplication::TakeCurrentException()
{
    // Qt called us back from inside one of our calls into it: the error
    // belongs to the handler that made that call.
    if (qtCall_) {
        if (!qtCall_->pending) qtCall_->pending = std::current_exception();
    } else {
        ReportCurrentException();
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The last safety net: every entry of ours goes through Dispatch, so
    // nothing should arrive here.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TakeCurrentException();
        return false;
    }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            pointer_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            TrackHint(widget, pointer_);
        }
        break;
    case QEvent::Leave:
        // The pointer left one of our windows.
        if (qobject_cast<TForm*>(watched)) Dispatch([this] { SetHint({}); });
        break;
    default:
        break;
    }
    return QApplication::eventFilter(watched, event);
}

// The hint follows the control under the pointer, enabled or disabled, which
// Qt does not tell us (a disabled control gets no mouse events of its own).
void TApplication::TrackHint(QWidget* widget, QPoint globalPosition)
{
    QWidget* window = widget->window();
    if (!qobject_cast<TForm*>(window)) return;
    QWidget* under = window->childAt(window->mapFromGlobal(globalPosition));
    const std::string hint = LongHintAt(under ? under : window);
    Dispatch([&] { SetHint(hint); });
}

TApplication::QtCallFrame::QtCallFrame(TApplication& application)
    : application_(application), outer_(application.qtCall_)
{
    application_.qtCall_ = this;
}

TApplication::QtCallFrame::~QtCallFrame()
{
    if (!finished_) application_.qtCall_ = outer_;
}

void TApplication::QtCallFrame::Finish()
{
    application_.qtCall_ = outer_;
    finished_ = true;
    if (pending) std::rethrow_exception(pending);
}

TModalScope::TModalScope() : saved_(Application->qtCall_), activeWindow_(QApplication::activeWindow())
{
    Application->qtCall_ = nullptr;
}

void TApplication::TrackHintAtPointer()
{
    if (QWidget* window = topLevelAt(pointer_); window && qobject_cast<TForm*>(window)) TrackHint(window, pointer_);
    else Dispatch([this] { SetHint({}); });
}

TModalScope::~TModalScope()
{
    Application->qtCall_ = saved_;
    if (activeWindow_ && activeWindow_->isVisible() && QApplication::activeWindow() != activeWindow_) {
        activeWindow_->activateWindow();
        // Without waiting for the window system, so that the focus is back
        // before the handler that opened the box goes on.
        QApplication::setActiveWindow(activeWindow_);
    }
    // The box took the pointer's moves while it was open; the window under
    // the pointer now shows its hint without waiting for the next move.
    Application->TrackHintAtPointer();
}

}  // namespace vcl
