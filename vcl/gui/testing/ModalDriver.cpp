#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>

#include <gtest/gtest.h>

namespace vcl::testing {

namespace {

SeenBox Describe(QWidget* box)
{
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.objectName = box->objectName();
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
        seen.text = message->text();
        seen.icon = message->icon();
        for (QAbstractButton* button : message->buttons()) seen.buttons << button->text();
        if (message->defaultButton()) seen.defaultButton = message->defaultButton()->text();
        if (message->escapeButton()) seen.escapeButton = message->escapeButton()->text();
    }
    if (QWidget* focus = QApplication::focusWidget(); focus && box->isAncestorOf(focus)) {
        auto* button = qobject_cast<QAbstractButton*>(focus);
        seen.focus = button ? button->text() : focus->objectName();
    }
    return seen;
}

void ForceClose(QWidget* box)
{
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    else box->close();
}

}  // namespace

ModalDriver::ModalDriver(std::vector<Answer> answers, int timeoutMs)
    : answers_(std::move(answers)), timeoutMs_(timeoutMs)
{
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::Tick);
    timer_.start(10);
}

ModalDriver::~ModalDriver()
{
    for (const OpenBox& open : open_)
        if (open.box) open.box->removeEventFilter(this);
}

void ModalDriver::Tick()
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible()) return;
    auto open = std::find_if(open_.begin(), open_.end(), [box](const OpenBox& seen) { return seen.box == box; });
    if (open == open_.end()) {
        box->installEventFilter(this);
        open = open_.insert(open_.end(), {box, {}, false});
        open->since.start();
    }
    // Shown is not yet active: until the window system activates the box, its focus is
    // not set and a key would go elsewhere. On a busy machine that takes a while.
    if (!open->described && box->isActiveWindow()) {
        open->described = true;
        open->since.restart();
        Respond(box);
        return;
    }
    if (open->since.elapsed() > timeoutMs_) {
        ADD_FAILURE() << "modal box \"" << box->windowTitle().toStdString() << "\" "
                      << (open->described ? "left open" : "never became active");
        ForceClose(box);
    }
}

void ModalDriver::Respond(QWidget* box)
{
    seen_.push_back(Describe(box));
    // A box with no answer left waits for another driver, or fails in the end.
    if (next_ >= answers_.size()) return;
    // Answered from the event loop, not from inside this tick: an answer may
    // open a further box (a question), which a later tick must be free to answer.
    QTimer::singleShot(0, this, [answer = answers_[next_++], target = QPointer<QWidget>(box)] {
        if (target) answer(target);
    });
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event)
{
    // The same box may come again (the About box does): a hidden box is done.
    if (event->type() == QEvent::Hide) {
        std::erase_if(open_, [&](const OpenBox& open) { return !open.box || open.box == watched; });
        watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

ModalDriver::Answer ModalDriver::Click(const QString& caption)
{
    return [caption](QWidget* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->text() == caption && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button \"" << caption.toStdString() << "\" in \"" << box->windowTitle().toStdString()
                      << "\"";
        ForceClose(box);
    };
}

ModalDriver::Answer ModalDriver::Key(int key)
{
    return [key](QWidget* box) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && box->isAncestorOf(focus) ? focus : box;
        QTest::keyClick(target, static_cast<Qt::Key>(key));
    };
}

ModalDriver::Answer ModalDriver::CloseBox()
{
    return [](QWidget* box) {
        // As the window system's close command does it.
        if (QWindow* window = box->windowHandle()) window->close();
        else box->close();
    };
}

ModalDriver::Answer ModalDriver::Then(std::function<void(QWidget*)> look, Answer answer)
{
    return [look = std::move(look), answer = std::move(answer)](QWidget* box) {
        look(box);
        answer(box);
    };
}

}  // namespace vcl::testing
