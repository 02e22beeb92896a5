#pragma once
// Test support: answers the modal windows that the code under test opens, from inside their
// modal loops, one step after another. A step whose window does not come in time, or a window
// that stays open after the last step, fails the script and closes every open dialog, so a test
// never hangs in a modal loop.
//
//     vcl::testing::ModalScript script;
//     script.On<QFileDialog>(vcl::testing::TypeFileName("unit1.pas"))
//           .On<QMessageBox>(vcl::testing::Press(QMessageBox::Yes));
//     QVERIFY(saveDialog.Execute(nullptr));
//     QVERIFY2(script.Finished(), qPrintable(script.Failure()));

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

class QFileDialog;
class QWidget;

namespace vcl::testing {

class ModalScript {
public:
    // Starts watching at once; the steps run as their windows open.
    explicit ModalScript(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The next step: once a Window is the active modal one and the active window, act on it. An action may open a
    // further modal window (pressing Enter may ask a question); the later steps answer it.
    template <typename Window> ModalScript& On(std::function<void(Window&)> action)
    {
        return AddStep(
            Window::staticMetaObject.className(),
            [](QWidget& window) { return qobject_cast<Window*>(&window) != nullptr; },
            [action](QWidget& window) { action(*qobject_cast<Window*>(&window)); });
    }

    // Every step ran and no window was left open past the timeout.
    bool Finished() const { return next_ == steps_.size() && failure_.isEmpty(); }
    QString Failure() const;

private:
    struct Step {
        QString windowKind;
        std::function<bool(QWidget&)> fits;
        std::function<void(QWidget&)> action;
    };

    ModalScript& AddStep(
        const QString& windowKind, std::function<bool(QWidget&)> fits, std::function<void(QWidget&)> action);
    bool Ready(QWidget& window) const;
    void Poll();
    void RunSoon(const std::function<void(QWidget&)>& action, QWidget* window);
    void Fail(const QString& reason);

    std::chrono::milliseconds timeout_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer poll_;
    QElapsedTimer waiting_;
    bool actionPending_ = false;
    std::vector<QPointer<QWidget>> actedOn_;
    QString failure_;
};

// Actions for the save dialog's file dialog.
// Types name into the file-name box (replacing what it holds) and presses Enter there.
std::function<void(QFileDialog&)> TypeFileName(const QString& name);
// Presses Enter in the file-name box, confirming what it holds.
std::function<void(QFileDialog&)> PressEnter();
// Presses Escape: the dialog is cancelled.
std::function<void(QFileDialog&)> PressEscape();
// Picks the filter choice at index in the list of file types, with the keyboard, as a user would.
void ChooseFileType(QFileDialog& dialog, int index);

// Action for a message box: notes its text (when seen is given) and presses button.
std::function<void(QMessageBox&)> Press(QMessageBox::StandardButton button, QString* seen = nullptr);

}  // namespace vcl::testing
