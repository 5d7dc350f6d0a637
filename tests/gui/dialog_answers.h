// Answers the dialogs a command shows, one expectation per dialog, and
// records each in one line that names its kind, caption, buttons, icon and
// text, so that a test compares whole boxes at once.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

#include "modal_testing.h"

using DialogLog = std::vector<std::string>;

// `open "Load DTED File" in "/home/me"`, `"ERROR!" OK error: text`,
// `"Confirm" Yes/No default No question: text`, `about "..."`,
// `"Check cells" [Folder...] [Archive or cell...] [Cancel] default [Folder...]: text`.
std::string describeDialog(wxDialog* dialog);

class AnswerDialog : public wxExpectModalBase<wxDialog, AnswerDialog> {
public:
    // Records the dialog in `log` and replies `reply` (wxID_YES, wxID_OK, ...).
    AnswerDialog(DialogLog* log, int reply) : log_(log), reply_(reply) {}
    // A file dialog answered by choosing `path`.
    AnswerDialog(DialogLog* log, const wxString& path) : log_(log), reply_(wxID_OK), path_(path) {}

protected:
    int OnInvoked(wxDialog* dialog) const override;

private:
    DialogLog* log_;
    int reply_;
    wxString path_;
};

// Runs `action` under the failing hook, answering the dialogs it shows in
// turn; a missing or extra dialog fails the test.
void answeringAll(const std::function<void()>& action, const std::vector<const wxModalExpectation*>& expectations);

template <class Action, class... Expectations>
void answering(Action&& action, const Expectations&... expectations) {
    answeringAll(action, {&expectations...});
}
