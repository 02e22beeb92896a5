#pragma once
// Answers, in window tests, the modal boxes that the code under test opens:
// one answer per box, in order, once the box is the active window. A box that
// is the active one again after a box it opened has closed (the save dialog
// after a refusal) takes the next answer too. A box that does not become
// active, or stays open, longer than the timeout (unexpected, or not closed by
// its answer) fails the test and is closed, so that no test hangs. A driver
// without answers is such a guard alone.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace vcl::testing {

// What a box showed when it came up.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
    QString objectName;
    QString focus;  // object name or text of the focused widget
};

class ModalDriver : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget* box)>;

    explicit ModalDriver(std::vector<Answer> answers, int timeoutMs = 5000);
    ~ModalDriver() override;

    const std::vector<SeenBox>& Seen() const { return seen_; }
    bool AllAnswered() const { return next_ == answers_.size(); }

    // Ready answers: a click on the button with this caption, a key sent to
    // the box's focused widget, the box's own close command.
    static Answer Click(const QString& caption);
    static Answer Key(int key);
    static Answer CloseBox();
    // Looks before it answers.
    static Answer Then(std::function<void(QWidget*)> look, Answer answer);
    // For the save dialog: types name into its file-name box (replacing what
    // it holds) and presses Enter there.
    static Answer TypeFileName(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();

    std::vector<Answer> answers_;
    std::size_t next_ = 0;
    std::vector<SeenBox> seen_;
    QTimer timer_;
    // The boxes seen and not yet hidden: a box under a question it asked is
    // not a new box once the question is answered, but it takes a new turn.
    struct OpenBox {
        QPointer<QWidget> box;
        QElapsedTimer since;  // since it came, then since its last turn
        bool described = false;
        bool covered = false;  // another box came over it
    };
    void TakeTurn(OpenBox& open);
    void AnswerNext(QWidget* box);
    std::vector<OpenBox> open_;
    // The boxes whose answer is to run or running (it may wait in a box it opened).
    std::vector<QWidget*> answering_;
    int timeoutMs_;
};

// The save dialog's file-name box; a test fails, naming the box, when Qt no
// longer has it.
QLineEdit* FileNameBox(QWidget* dialog);
// Picks the file type at index in the save dialog's list of file types with
// the keyboard, as a user would; fails the test when Qt no longer has the list.
void ChooseFileType(QWidget* dialog, int index);

}  // namespace vcl::testing
