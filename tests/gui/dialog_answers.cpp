/*
 * Answers modal dialogs in place of a user and keeps one line of text about each. answeringAll
 * gives the expectations to the hook in order, runs the action and then checks for any left unmet.
 * When a dialog meets an AnswerDialog, OnInvoked first logs what describeDialog makes of it, which
 * depends on the dialog's dynamic type, and then returns the stored reply, after setting a path in
 * a file dialog if one was given.
 */
#include "dialog_answers.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>

#include "ui/question_dialog.h"
#include "window_fixture.h"

namespace {

std::string iconName(long style) {
    switch (style & wxICON_MASK) {
        case wxICON_ERROR:
            return "error";
        case wxICON_QUESTION:
            return "question";
        case wxICON_INFORMATION:
            return "information";
        case wxICON_WARNING:
            return "warning";
        default:
            return "no icon";
    }
}

std::string describeMessageBox(wxMessageDialog* box) {
    const long style = box->GetMessageDialogStyle();
    std::string buttons = (style & wxYES_NO) ? "Yes/No" : "OK";
    if (style & wxCANCEL) buttons += "/Cancel";
    // What Return answers.
    if (style & wxNO_DEFAULT) buttons += " default No";
    return "\"" + box->GetCaption().utf8_string() + "\" " + buttons + " " + iconName(style) + ": " +
           box->GetMessage().utf8_string();
}

// Its buttons as they stand, left to right.
std::string describeQuestion(harlune_ui::QuestionDialog* dialog) {
    // The hook answers a dialog without showing it, so the sizers are run here by force; the sort
    // by x below needs real positions.
    dialog->Layout();
    std::vector<wxButton*> buttons;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button);
    }
    std::sort(buttons.begin(), buttons.end(),
              [](wxButton* a, wxButton* b) { return a->GetPosition().x < b->GetPosition().x; });
    std::string text = "\"" + dialog->GetTitle().utf8_string() + "\"";
    std::string defaultLabel;
    for (wxButton* button : buttons) {
        // Labels carry their mnemonic marks, so "&Cancel" is logged as "Cancel".
        const std::string label = wxStripMenuCodes(button->GetLabel(), wxStrip_Mnemonics).utf8_string();
        text += " [" + label + "]";
        if (dialog->GetDefaultItem() == button) defaultLabel = label;
    }
    if (!defaultLabel.empty()) text += " default [" + defaultLabel + "]";
    return text + ": " + dialog->question().utf8_string();
}

std::string describeFileDialog(wxFileDialog* dialog) {
    const std::string kind = dialog->HasFlag(wxFD_SAVE) ? "save" : "open";
    return kind + " \"" + dialog->GetMessage().utf8_string() + "\" in \"" + dialog->GetDirectory().utf8_string() + "\"";
}

// The GTK chooser takes a path asynchronously: wait until it holds it.
void choosePath(wxFileDialog* dialog, const wxString& path) {
    dialog->SetPath(path);
    // A timeout records a failure but does not stop OnInvoked, which still returns its reply.
    EXPECT_TRUE(waitUntil([&] { return dialog->GetPath() == path; })) << "the dialog never took " << path;
}

}  // namespace

std::string describeDialog(wxDialog* dialog) {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) return describeMessageBox(box);
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) return describeFileDialog(files);
    if (auto* question = dynamic_cast<harlune_ui::QuestionDialog*>(dialog)) return describeQuestion(question);
    if (dynamic_cast<wxGenericAboutDialog*>(dialog)) return "about \"" + dialog->GetTitle().utf8_string() + "\"";
    return "dialog \"" + dialog->GetTitle().utf8_string() + "\"";
}

int AnswerDialog::OnInvoked(wxDialog* dialog) const {
    // Logged before the reply is chosen, so a dialog of the wrong kind still leaves its line.
    log_->push_back(describeDialog(dialog));
    if (path_.empty()) return reply_;
    auto* files = dynamic_cast<wxFileDialog*>(dialog);
    if (!files) {
        ADD_FAILURE() << "a file dialog was expected";
        return wxID_CANCEL;
    }
    choosePath(files, path_);
    return reply_;
}

void answeringAll(const std::function<void()>& action, const std::vector<const wxModalExpectation*>& expectations) {
    FailingModalHook hook(__FILE__, __LINE__, __func__);
    // Each pointer is dereferenced, so none may be null; the order of the vector is the order in
    // which the dialogs have to come.
    for (const wxModalExpectation* expectation : expectations) hook.AddExpectation(*expectation);
    action();
    hook.CheckUnmetExpectations();
}
