#pragma once
// The platform's confirmation box: a modal message box with an icon, the
// message and a row of buttons; the first button is the default (Enter), Cancel
// (else No) answers Escape and the box's own close command.

#include <initializer_list>
#include <string_view>

namespace vcl {

// In the order the box shows them, whatever order the caller lists them in.
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };
using enum TMsgDlgBtn;

// Returns the modal result of the button pressed (mrYes, mrNo, mrOk, mrCancel). Asked with no
// button, the box shows OK.
int MessageDlg(std::string_view message, std::initializer_list<TMsgDlgBtn> buttons);

}  // namespace vcl
