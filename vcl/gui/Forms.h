#pragma once
// A form: a window built from its stored layout (a Qt Designer .ui file read
// by uic), scaled from the layout's 120 pixels per inch to the screen, with
// its handlers bound by the names that the layout gives, creation and close
// events, modal display, and the default button that Enter presses. The
// forms keep the application's hint on the control under the pointer.

#include "Controls.h"
#include "Events.h"

#include <QMainWindow>
#include <QStringView>

#include <map>
#include <string>
#include <string_view>
#include <variant>

class QEventLoop;

namespace vcl {

class TButton;

// Results of a modal display.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// The handlers a form offers to its layout, by name.
using THandler = std::variant<TNotifyEvent, TKeyEvent, TCloseEvent>;
using THandlers = std::map<std::string, THandler, std::less<>>;

// A form's client area, the layout's central widget. It takes the form's font
// as it is built, so that the controls built into it start with that font.
class TClientArea : public QWidget {
    Q_OBJECT
public:
    explicit TClientArea(QWidget* form = nullptr);
};

class TForm : public QMainWindow, public TModalWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

    // Runs OnCreate; the application calls it once the form is built.
    void DoCreate();

    // Shows the form modally and waits until a modal result ends it.
    int ShowModal();
    void SetModalResult(int result) override;

    // Closes the form as its own close command does: OnClose decides.
    void Close();

    // The button Enter presses when the focus is on no other button.
    TButton* DefaultButton() const;

    // The layout's unit is a pixel at 120 pixels per inch.
    static int Scaled(int layoutPixels, int screenDpi);
    int ScreenDpi() const;

protected:
    // The steps after uic has built the layout: scale it, bind the handlers
    // that it names, then tell every control that the layout is read.
    void ReadLayout(const THandlers& handlers);

    template <class Form> THandler Bind(void (Form::*method)(TObject*))
    {
        Form* form = static_cast<Form*>(this);
        return TNotifyEvent([form, method](TObject* sender) { (form->*method)(sender); });
    }
    template <class Form> THandler Bind(void (Form::*method)(TObject*, Word&, TShiftState))
    {
        Form* form = static_cast<Form*>(this);
        return TKeyEvent(
            [form, method](TObject* sender, Word& key, TShiftState shift) { (form->*method)(sender, key, shift); });
    }
    template <class Form> THandler Bind(void (Form::*method)(TObject*, TCloseAction&))
    {
        Form* form = static_cast<Form*>(this);
        return TCloseEvent([form, method](TObject* sender, TCloseAction& action) { (form->*method)(sender, action); });
    }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ScaleToScreen();
    void BindHandlers(const THandlers& handlers);
    bool BindEvent(QObject& object, const std::string& eventName, const THandler& handler);
    void FollowMenuHints();
    void ApplyBorderStyle();
    void PlaceOnScreen();
    void FocusActiveControl();
    bool RunOnClose(TCloseAction& action);

    int modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
};

// Whether the window system of a Qt platform tells where the pointer is, also
// while a modal box had its moves (X11, Wayland); elsewhere (offscreen) only
// the mouse events that reached our windows do.
bool PlatformKnowsPointer(QStringView platformName);

}  // namespace vcl
