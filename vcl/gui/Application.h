#pragma once
// The application object: title, current hint, the forms, the event loop, and
// the one place where a handler's error becomes the standard error report.
//
// How handlers run (the event rules): a setter in our code calls the affected
// handler itself, nested, before it returns. User input comes in through Qt's
// signals and events, and every such entry goes through Dispatch. Dispatch at
// the outermost level reports an error; when Qt re-enters our code from inside
// one of our own calls into Qt (CallQt, e.g. a focus change that delivers a
// focus-out), the error is kept and rethrown by that call once Qt has
// returned, so that it ends the outermost handler. No exception travels
// through Qt's frames.

#include "Events.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

namespace vcl {

class TForm;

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
        FormCreated(form);
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and handles events until it closes.
    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The standard error report: a modal box captioned with the title (its
    // first 63 characters), a stop icon, OK, and the message followed by ".".
    void ShowException(const std::exception& error);

    // What a new modal box opens over: the open modal box, else the active window.
    QWidget* ModalParent() const;

    // Runs a handler for user input; true when it ran to its end.
    bool Dispatch(const std::function<void()>& handler);

    // Runs one step of ours that calls into Qt, where Qt may call our
    // handlers back synchronously; their first error is rethrown here.
    template <class Step> void CallQt(Step&& step)
    {
        QtCallFrame frame(*this);
        step();
        frame.Finish();
    }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TModalScope;

    class QtCallFrame {
    public:
        explicit QtCallFrame(TApplication& application);
        ~QtCallFrame();
        QtCallFrame(const QtCallFrame&) = delete;
        QtCallFrame& operator=(const QtCallFrame&) = delete;
        void Finish();
        std::exception_ptr pending;

    private:
        TApplication& application_;
        QtCallFrame* outer_;
        bool finished_ = false;
    };

    void Adopt(TForm* form);
    void FormCreated(TForm* form);
    void ReportCurrentException();
    // Reports the error being handled, or keeps it for the call into Qt under way.
    void TakeCurrentException();
    void TrackHint(QWidget* widget, QPoint globalPosition);
    // The control under the pointer where the pointer was last seen over one of our windows or boxes.
    void TrackHintAtPointer();

    std::string title_;
    std::string hint_;
    TForm* mainForm_ = nullptr;
    std::vector<QPointer<TForm>> forms_;
    bool terminated_ = false;
    QtCallFrame* qtCall_ = nullptr;
    // Where the last mouse event came, in screen coordinates.
    QPoint pointer_;
};

extern TApplication* Application;

// While a modal loop runs inside a handler, what the user does there is new
// input at the outermost level again, not a re-entry of the handler's call.
// Afterwards the window that was active before is active again, as the
// platform returns to the window that opened a box.
class TModalScope {
public:
    TModalScope();
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    TApplication::QtCallFrame* saved_;
    QPointer<QWidget> activeWindow_;
};

}  // namespace vcl
