#include "Dialogs.h"

#include "Application.h"
#include "EventRules.h"
#include "Forms.h"
#include "Windows1252Text.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <vector>

namespace vcl {

namespace {

// The program asks only confirmations.
constexpr const char* ConfirmationCaption = "Confirm";

struct ButtonKind {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};

// The order here is the order on screen, and it also decides the default: {mbNo, mbYes} shows Yes,
// then No, with Yes as default.
constexpr std::array<ButtonKind, 4> ButtonKinds = {{
    {mbYes, "&Yes", mrYes},
    {mbNo, "&No", mrNo},
    {mbOK, "&OK", mrOk},
    {mbCancel, "&Cancel", mrCancel},
}};

}  // namespace

int MessageDlg(std::string_view message, std::initializer_list<TMsgDlgBtn> buttons)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ConfirmationCaption), DecodeWindows1252(message),
        QMessageBox::NoButton, Application->ModalParent());
    box.setTextFormat(Qt::PlainText);

    // Without a button the box could not be answered.
    const auto asked = [buttons](TMsgDlgBtn button) {
        if (buttons.size() == 0) return button == mbOK;
        return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
    };
    std::vector<std::pair<QAbstractButton*, int>> shown;
    QAbstractButton* escape = nullptr;
    for (const ButtonKind& button : ButtonKinds) {
        if (!asked(button.button)) continue;
        // One role for all keeps the buttons in our order on every desktop.
        QPushButton* added = box.addButton(QString::fromLatin1(button.caption), QMessageBox::ActionRole);
        if (shown.empty()) box.setDefaultButton(added);
        if (button.button == mbCancel || (button.button == mbNo && !escape)) escape = added;
        shown.emplace_back(added, button.result);
    }
    box.setEscapeButton(escape ? escape : shown.back().first);

    TModalScope modal;
    box.exec();
    for (const auto& [button, result] : shown)
        if (box.clickedButton() == button) return result;
    return mrCancel;
}

}  // namespace vcl
