#include "Application.h"

#include "Accessibility.h"
#include "EventRules.h"
#include "Exceptions.h"
#include "Windows1252Text.h"

#include <QMessageBox>
#include <QSettings>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    Application = this;
    OnInputError = [this](const std::exception& error) { ShowException(error); };
    // The program ends when its main form closes, not with its last window.
    setQuitOnLastWindowClosed(false);
    // Qt's file dialog keeps its history in a settings file of its own; the program writes no
    // file but its INI file and the user's units, so Qt's user settings go where none can be made.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    InstallAccessibleInterfaces([this] { return title_; });
}

TApplication::~TApplication()
{
    mainForm_ = nullptr;
    for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) delete form->data();
    forms_.clear();
    OnInputError = nullptr;
    Application = nullptr;
}

QWidget* TApplication::ModalParent() const { return activeModalWidget() ? activeModalWidget() : activeWindow(); }

void TApplication::SetHint(std::string_view hint)
{
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::Adopt(QWidget* form)
{
    forms_.emplace_back(form);
    if (forms_.size() == 1) mainForm_ = form;
}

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
    QMessageBox box(QMessageBox::Critical, DecodeWindows1252(std::string_view(title_).substr(0, 63)),
        DecodeWindows1252(message + "."), QMessageBox::Ok, ModalParent());
    box.setTextFormat(Qt::PlainText);
    TModalScope modal;
    box.exec();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The last safety net: every entry of ours goes through Dispatch, so
    // nothing should arrive here.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TakeCurrentError();
        return false;
    }
}

}  // namespace vcl
