/*
 * Reports a finished batch: a headline with the counts, a list of failures and notes, and buttons
 * to copy the list or open the output folder. Both texts are built from the outcome by free
 * functions before the controls are made, and the dialog keeps them as members for its accessors
 * and the copy button.
 */
#include "ui/folder_summary_dialog.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "dted/messages.h"
#include "files/messages.h"
#include "ui/path_text.h"

namespace harlune_ui {

void copyToClipboard(const wxString& text) {
    wxClipboardLocker locked;
    // The locker closes the clipboard again on return, and when it could not be opened nothing is
    // copied. The clipboard takes ownership of the data object, so it is not deleted here.
    if (!!locked) wxTheClipboard->SetData(new wxTextDataObject(text));
}

wxString folderHeadline(const FolderOutcome& outcome) {
    const BatchTally& tally = outcome.tally;
    if (!tally.total) {
        // The engine stopped before it found anything: its own words say why.
        return outcome.run.notRun + "\n" + shownText(outcome.errorOutput).Trim();
    }
    wxString text = outcome.cancelled ? wxString("Stopped. ") : wxString();
    // With 5 cells, 3 converted, 1 skipped and 1 failed, this reads "Converted 3 of 5 cells into
    // /out/e010; 1 left as they were; 1 failed." The failed count is given even when it is 0.
    text += outcome.run.doneWord + wxString::Format(" %d of %d cells into ", tally.converted, *tally.total) +
            outcome.run.destination;
    if (tally.skipped > 0) text += wxString::Format("; %d left as they were", tally.skipped);
    if (tally.empty > 0) text += wxString::Format("; %d without data", tally.empty);
    text += wxString::Format("; %zu failed.", tally.failures.size());
    return text;
}

// The engine's words where they speak of its options, in the window's.
std::string windowWords(const std::string& message) {
    // Only this exact message is reworded; others pass through unchanged.
    if (message == files::text::kOutputExists) return "Output file exists; it was left as it was";
    return message;
}

wxString folderFailureList(const FolderOutcome& outcome) {
    // By path, not in the order the workers happened to finish.
    std::vector<BatchFailure> failures = outcome.tally.failures;
    // Sorts a copy, as the outcome is const. Being stable, the sort keeps several failures of one
    // path in the order they were recorded.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const BatchFailure& a, const BatchFailure& b) { return a.path < b.path; });
    std::string list;
    for (const BatchFailure& failure : failures) {
        list += failure.path + "\n    " + windowWords(failure.message);
        // A detail that merely repeats the path is dropped, as the path already heads the entry.
        if (!failure.detail.empty() && failure.detail != failure.path) list += "\n    " + failure.detail;
        list += "\n";
    }
    for (const std::string& note : outcome.tally.notes) list += note + "\n";
    return shownText(list);
}

FolderSummaryDialog::FolderSummaryDialog(wxWindow* parent, const FolderOutcome& outcome)
    : wxDialog(parent, wxID_ANY, outcome.run.title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      headlineText(folderHeadline(outcome)),
      listText(folderFailureList(outcome)) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, headlineText), 0, wxALL, 12);
    // With neither failures nor notes the text is empty, and both the list and its copy button are
    // left out.
    if (!listText.empty()) {
        auto* list = new wxTextCtrl(this, wxID_ANY, listText, wxDefaultPosition, wxSize(560, 240),
                                    wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
        column->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (!listText.empty()) {
        auto* copy = new wxButton(this, wxID_ANY, "Copy list");
        copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { copyToClipboard(listText); });
        buttons->Add(copy, 0, wxRIGHT, 8);
    }
    // Copied so that the button's handler holds its own string; the outcome is only a reference
    // and may be gone by the click.
    const wxString destination = outcome.run.destination;
    if (wxDirExists(destination)) {
        auto* open = new wxButton(this, wxID_ANY, "Open output folder");
        open->Bind(wxEVT_BUTTON, [destination](wxCommandEvent&) { wxLaunchDefaultApplication(destination); });
        buttons->Add(open, 0);
    }
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK), 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(column);
}

}  // namespace harlune_ui
