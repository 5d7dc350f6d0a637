// A question with named choices, shown for real: the keys answer it as they
// answer a message box.
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>

#include "modal_testing.h"
#include "ui/question_dialog.h"
#include "window_fixture.h"

namespace {

struct KeyCase {
    const char* name;
    int key;
    int answer;
};

using Question = WindowTest;

TEST_F(Question, ReturnAnswersTheDefaultChoiceAndEscapeCancels) {
    const KeyCase cases[] = {{"Return", WXK_RETURN, wxID_NO}, {"Escape", WXK_ESCAPE, wxID_CANCEL}};
    for (const KeyCase& c : cases) {
        ShowDialogsForReal shown;
        harlune_ui::QuestionDialog ask(frame(), "Question", "Which one?", {{wxID_YES, "This"}, {wxID_NO, "That"}},
                                       wxID_NO);
        // Pressed once the box is up; a box the key left open is closed
        // after a while, so that the test never waits for a key.
        wxEvtHandler owner;
        wxTimer timer(&owner);
        const auto shownAt = std::chrono::steady_clock::now();
        bool pressed = false;
        owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!pressed && ask.IsShownOnScreen()) {
                pressed = true;
                wxUIActionSimulator().Char(c.key);
            } else if (std::chrono::steady_clock::now() - shownAt > std::chrono::seconds(10)) {
                ask.EndModal(wxID_ABORT);
            }
        });
        timer.Start(50);
        EXPECT_EQ(ask.ShowModal(), c.answer) << c.name;
        timer.Stop();
    }
}

}  // namespace
