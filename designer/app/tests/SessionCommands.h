#pragma once
// The user's commands of a whole session: each one changes the model by the
// window's rules, does the same to the real window as a user would (keys and
// clicks, modal boxes answered by keys), then compares the two.

#include "ScratchConfiguration.h"
#include "SessionModel.h"
#include "WindowFixture.h"

#include <QTemporaryDir>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <memory>
#include <ostream>
#include <string>

// The system under test: the designer started afresh over a configuration
// folder of its own, and a folder for the units saved.
class SessionWindow {
public:
    SessionWindow();
    ~SessionWindow();
    SessionWindow(const SessionWindow&) = delete;
    SessionWindow& operator=(const SessionWindow&) = delete;

    std::string SaveFolder() const { return folder_.path().toStdString(); }
    std::string IniPath() const;
    // The bytes the writer gives for the model's definition saved under path's file name.
    std::string WriterBytes(const SessionModel& model, const std::string& path) const;

private:
    torwick::testing::ScratchConfiguration configuration_;
    QTemporaryDir folder_;
    QTemporaryDir scratch_;
    RunningDesigner designer_;
};

using SessionCommand = rc::state::Command<SessionModel, SessionWindow>;
using SessionCommandPointer = std::shared_ptr<const SessionCommand>;

// Every difference between the model and the window, one per line, naming the
// control and the field; empty when they agree.
std::string Differences(const SessionModel& model, SessionWindow& window);

// How many commands the window has been given in this process, for the figures of a run.
std::size_t CommandsRun();

// The next command for a session in the state the model shows.
rc::Gen<SessionCommandPointer> NextCommand(const SessionModel& model);

// ---- The commands, for the fixed sequences of the regression rows -------------------------------

namespace session {

enum class Way { Menu, ToolButton };

SessionCommandPointer Type(std::string text);
SessionCommandPointer Paste(std::string text);
SessionCommandPointer Backspace();
SessionCommandPointer Tab();
SessionCommandPointer ShiftTab();
SessionCommandPointer Up();
SessionCommandPointer Down();
SessionCommandPointer Home();
SessionCommandPointer End();
SessionCommandPointer Click(Control control);
SessionCommandPointer ClickEntry(std::size_t position);
SessionCommandPointer Enter();
SessionCommandPointer CtrlDel();
SessionCommandPointer New(bool yes, Way way);
SessionCommandPointer About();
SessionCommandPointer SaveAs(std::string name, Way way);
SessionCommandPointer SaveCancelled(Way way);
SessionCommandPointer SaveRefused(Way way);

}  // namespace session
