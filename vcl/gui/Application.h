#pragma once
// The application object: the title, the current hint, the forms it owns, the
// event loop, and the standard error report of an error of input (the event
// rules themselves are EventRules.h). It knows the forms only as windows.

#include "Events.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title) { title_ = title; }

    // The current hint text; OnHint runs each time it changes.
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint);
    TNotifyEvent OnHint;

    // Builds a form from its stored layout and runs its OnCreate; the first
    // form created becomes the main form. The application owns the forms.
    template <class TFormClass> void CreateForm(TFormClass*& reference)
    {
        auto* form = new TFormClass();
        reference = form;
        Adopt(form);
        form->DoCreate();
    }

    QWidget* MainForm() const { return mainForm_; }

    // Shows the main form and handles events until it closes.
    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The standard error report: a modal box captioned with the title (its
    // first 63 characters), a stop icon, OK, and the message followed by ".".
    void ShowException(const std::exception& error);

    // What a new modal box opens over: the open modal box, else the active window.
    QWidget* ModalParent() const;

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void Adopt(QWidget* form);

    std::string title_;
    std::string hint_;
    QPointer<QWidget> mainForm_;
    std::vector<QPointer<QWidget>> forms_;
    bool terminated_ = false;
};

extern TApplication* Application;

}  // namespace vcl
