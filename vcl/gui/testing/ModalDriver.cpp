#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>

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
        // Only a box that came after them covers the boxes open: the top of the modal stack
        // seen at one tick says nothing of the order of boxes already seen.
        for (OpenBox& below : open_) below.covered = true;
        box->installEventFilter(this);
        open = open_.insert(open_.end(), OpenBox{box, {}});
        open->since.start();
    }
    if (!open->described) {
        // Shown is not yet active: until the window system activates the box, its focus is
        // not set and a key would go elsewhere. On a busy machine that takes a while.
        if (box->isActiveWindow()) {
            open->described = true;
            TakeTurn(*open);
        } else if (open->since.elapsed() > timeoutMs_) {
            ADD_FAILURE() << "modal box \"" << box->windowTitle().toStdString() << "\" never became active";
            ForceClose(box);
        }
        return;
    }
    if (open->covered) {
        // Its answer is still to run, or runs (it opened the box above and goes on): no new
        // turn yet, which would give it the answer of the box above.
        if (std::find(answering_.begin(), answering_.end(), box) != answering_.end()) return;
        // Back after the box it opened, its answer done: a new turn. Offscreen a dialog is
        // not activated again once its question closes, so this turn does not wait for it.
        TakeTurn(*open);
    } else if (open->since.elapsed() > timeoutMs_) {
        ADD_FAILURE() << "modal box \"" << box->windowTitle().toStdString() << "\" left open";
        ForceClose(box);
    }
}

void ModalDriver::TakeTurn(OpenBox& open)
{
    open.covered = false;
    open.since.restart();
    seen_.push_back(Describe(open.box));
    AnswerNext(open.box);
}

void ModalDriver::AnswerNext(QWidget* box)
{
    // A box with no answer left waits for another driver, or fails in the end.
    if (next_ >= answers_.size()) return;
    // Answered from the event loop, not from inside this tick: an answer may
    // open a further box (a question), which a later tick must be free to answer.
    // The box counts as answering from now: on a busy machine ticks may come before
    // the answer runs.
    answering_.push_back(box);
    QTimer::singleShot(0, this, [this, answer = answers_[next_++], box, target = QPointer<QWidget>(box)] {
        if (target && target->isVisible()) answer(target);
        answering_.erase(std::find(answering_.begin(), answering_.end(), box));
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

ModalDriver::Answer ModalDriver::TypeFileName(const QString& name)
{
    return [name](QWidget* box) {
        QLineEdit* edit = FileNameBox(box);
        if (!edit) {
            ForceClose(box);
            return;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

QLineEdit* FileNameBox(QWidget* dialog)
{
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) ADD_FAILURE() << dialog->metaObject()->className() << " has no QLineEdit \"fileNameEdit\"";
    return edit;
}

void ChooseFileType(QWidget* dialog, int index)
{
    auto* fileTypes = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!fileTypes) {
        ADD_FAILURE() << dialog->metaObject()->className() << " has no QComboBox \"fileTypeCombo\"";
        return;
    }
    fileTypes->setFocus();
    for (int step = 0; step < fileTypes->count() && fileTypes->currentIndex() < index; ++step)
        QTest::keyClick(fileTypes, Qt::Key_Down);
    for (int step = 0; step < fileTypes->count() && fileTypes->currentIndex() > index; ++step)
        QTest::keyClick(fileTypes, Qt::Key_Up);
}

}  // namespace vcl::testing
