#include "ModalScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <utility>

namespace vcl::testing {

namespace {

constexpr int PollIntervalMs = 10;

template <typename Child> Child& FindChild(QWidget& window, const char* name)
{
    auto* child = window.findChild<Child*>(QString::fromLatin1(name));
    if (child == nullptr) qFatal("%s has no child %s", window.metaObject()->className(), name);
    return *child;
}

QLineEdit& FileNameEdit(QFileDialog& dialog) { return FindChild<QLineEdit>(dialog, "fileNameEdit"); }

// Rejecting each one lets every nested modal loop return as the stack unwinds.
void RejectOpenDialogs()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible()) dialog->reject();
    }
}

}  // namespace

ModalScript::ModalScript(std::chrono::milliseconds timeout) : timeout_(timeout)
{
    poll_.setInterval(PollIntervalMs);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
    waiting_.start();
}

ModalScript& ModalScript::AddStep(
    const QString& windowKind, std::function<bool(QWidget&)> fits, std::function<void(QWidget&)> action)
{
    steps_.push_back({windowKind, std::move(fits), std::move(action)});
    return *this;
}

QString ModalScript::Failure() const
{
    if (!failure_.isEmpty()) return failure_;
    if (next_ < steps_.size())
        return QStringLiteral("step %1 (a %2) never ran").arg(next_ + 1).arg(steps_[next_].windowKind);
    return {};
}

void ModalScript::Poll()
{
    if (!failure_.isEmpty() || actionPending_) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (next_ < steps_.size()) {
        if (modal != nullptr && steps_[next_].fits(*modal) && Ready(*modal)) {
            actedOn_.emplace_back(modal);
            RunSoon(steps_[next_].action, modal);
            ++next_;
            waiting_.restart();
            return;
        }
        if (waiting_.hasExpired(timeout_.count()))
            Fail(QStringLiteral("step %1: no %2 opened within %3 ms")
                     .arg(next_ + 1)
                     .arg(steps_[next_].windowKind)
                     .arg(timeout_.count()));
        return;
    }
    // Every step ran: a modal window now is one that nobody answers.
    if (modal == nullptr) {
        waiting_.restart();
        return;
    }
    if (waiting_.hasExpired(timeout_.count()))
        Fail(QStringLiteral("a %1 was left open after the last step").arg(modal->metaObject()->className()));
}

// Shown is not yet active: until the window system activates a window, a widget there cannot
// take the focus, and the file dialog reads the typed name by who has it. A window that comes
// back from under a closed question is not activated again offscreen: it was active once.
bool ModalScript::Ready(QWidget& window) const
{
    return window.isActiveWindow() ||
        std::any_of(actedOn_.begin(), actedOn_.end(), [&](const QPointer<QWidget>& done) { return done == &window; });
}

// The action may block in a nested modal loop (Enter asks a question). Qt never re-enters a
// timer's own handler, so the action runs from a timer of its own and Poll goes on inside it.
void ModalScript::RunSoon(const std::function<void(QWidget&)>& action, QWidget* window)
{
    actionPending_ = true;
    QTimer::singleShot(0, &poll_, [this, action, target = QPointer<QWidget>(window)] {
        actionPending_ = false;
        if (target != nullptr) action(*target);
    });
}

void ModalScript::Fail(const QString& reason)
{
    failure_ = reason;
    poll_.stop();
    RejectOpenDialogs();
}

std::function<void(QFileDialog&)> TypeFileName(const QString& name)
{
    return [name](QFileDialog& dialog) {
        QLineEdit& edit = FileNameEdit(dialog);
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, name);
        QTest::keyClick(&edit, Qt::Key_Return);
    };
}

std::function<void(QFileDialog&)> PressEnter()
{
    return [](QFileDialog& dialog) { QTest::keyClick(&FileNameEdit(dialog), Qt::Key_Return); };
}

std::function<void(QFileDialog&)> PressEscape()
{
    return [](QFileDialog& dialog) { QTest::keyClick(&FileNameEdit(dialog), Qt::Key_Escape); };
}

void ChooseFileType(QFileDialog& dialog, int index)
{
    auto& fileTypes = FindChild<QComboBox>(dialog, "fileTypeCombo");
    fileTypes.setFocus();
    for (int step = 0; step < fileTypes.count() && fileTypes.currentIndex() < index; ++step)
        QTest::keyClick(&fileTypes, Qt::Key_Down);
    for (int step = 0; step < fileTypes.count() && fileTypes.currentIndex() > index; ++step)
        QTest::keyClick(&fileTypes, Qt::Key_Up);
}

std::function<void(QMessageBox&)> Press(QMessageBox::StandardButton button, QString* seen)
{
    return [button, seen](QMessageBox& box) {
        if (seen != nullptr) *seen = box.text();
        QAbstractButton* pressed = box.button(button);
        // Not the box the script expected: close it unanswered; the test sees its text.
        if (pressed == nullptr) box.reject();
        else pressed->click();
    };
}

}  // namespace vcl::testing
