// Whole sessions in the main window: random sequences of the user's commands,
// the window compared with a model of what it must show after every one. A
// failing sequence is shrunk and printed command by command with the seed it
// ran with, so that it can be run again (make explore).

#include "SessionCommands.h"

#include <rapidcheck/gtest.h>

#include <iostream>
#include <string>
#include <vector>

using namespace session;

namespace {

void WholeSession()
{
    SessionWindow window;
    const SessionModel start;
    const std::string atStart = Differences(start, window);
    if (!atStart.empty()) RC_FAIL("at start-up:\n" + atStart);
    rc::state::check(start, window, NextCommand);
}

}  // namespace

TEST(Session, TheWindowFollowsItsRulesAfterEveryCommand)
{
    const auto seed = rc::detail::configuration().testParams.seed;
    std::cout << "Sessions of seed " << seed << " (RC_PARAMS=\"seed=" << seed << "\" runs them again)" << std::endl;
    rc::detail::checkGTest(&WholeSession);
    std::cout << CommandsRun() << " commands given" << std::endl;
}

// ---- Sequences that found a fault, kept as they were shrunk -------------------------------------

namespace {

struct Sequence {
    const char* what;
    std::vector<SessionCommandPointer> commands;
};

void PrintTo(const Sequence& s, std::ostream* out) { *out << s.what; }

// Each as its session shrank to; the seed that found it in the comment.
const std::vector<Sequence> Sequences = {
    // Seed 1: from the third Save on, the remembered name was offered unselected.
    {"EverySaveOffersTheRememberedNameSelected",
        {SaveAs("Blink.pas", Way::Menu), SaveAs("UNIT1.PAS", Way::ToolButton), SaveCancelled(Way::Menu)}},
    // New checks BPublish again; the tab stop of the pair moves with it.
    {"TabFromPDefaultAfterNewLandsOnTheCheckedButton",
        {Click(Control::CName), Type("T"), Click(Control::CProp), Type("x"), Click(Control::BPublic),
            New(true, Way::Menu), Click(Control::CName), Type("T"), Click(Control::CProp), Type("x"),
            Click(Control::PDefault), Tab()}},
    // Loading an entry whose choice differs checks the other button.
    {"TabFromPDefaultAfterLoadingAnEntryLandsOnTheCheckedButton",
        {Click(Control::CName), Type("T"), Click(Control::CProp), Type("x"), Click(Control::BPublic), Enter(),
            Type("Q"), Click(Control::BPublish), Enter(), ClickEntry(1), Click(Control::PDefault), Tab()}},
    // No button of the pair has had the focus yet: Shift+Tab from PAdd still lands on the checked one.
    {"ShiftTabFromPAddLandsOnTheCheckedButtonBeforeThePairHadTheFocus",
        {Type("T"), Click(Control::CProp), Type("x"), Enter(), ClickEntry(0), ShiftTab(), ShiftTab(), ShiftTab()}},
    // Seed 1: New disabled the focused PBox; the next box closing gave CName the focus.
    {"NoControlTakesTheFocusWhenABoxCloses", {Type("T"), ShiftTab(), New(true, Way::Menu), New(false, Way::Menu)}},
    // A random seed: after Remove nothing is selected, and Tab put the caret on the one entry left,
    // unselected; End, which stays there, must still select it.
    {"EndInTheListSelectsTheEntryTheCaretStaysOn",
        {Type("T"), Click(Control::CProp), Type("x"), Enter(), Type("y"), Enter(), Click(Control::PRemove),
            Click(Control::CProp), Tab(), End()}},
    // Seed 28, before clicks were kept to short texts: after Add, "x" typed over the selected "x" of
    // CProp leaves its text as it was, so no accessor is proposed again (the model had proposed one).
    {"TheSameTextTypedOverTheSelectionChangesNothing",
        {Type("Q"), Click(Control::CProp), Type("x"), Click(Control::PWrite), Type("7"), Enter(), Type("x")}},
};

class FoundSequence : public ::testing::TestWithParam<Sequence> {};

}  // namespace

TEST_P(FoundSequence, FollowsTheRules)
{
    SessionWindow window;
    const SessionModel start;
    try {
        const std::string atStart = Differences(start, window);
        if (!atStart.empty()) FAIL() << "at start-up:\n" << atStart;
        rc::state::runAll(GetParam().commands, start, window);
    } catch (const rc::detail::CaseResult& result) {
        std::ostringstream shown;
        for (const SessionCommandPointer& command : GetParam().commands) {
            command->show(shown);
            shown << "\n";
        }
        FAIL() << shown.str() << result.description;
    }
}

INSTANTIATE_TEST_SUITE_P(Session, FoundSequence, ::testing::ValuesIn(Sequences),
    [](const ::testing::TestParamInfo<Sequence>& s) { return std::string(s.param.what); });
