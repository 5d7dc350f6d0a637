// File > Convert folder...: the folders and level asked for, the batch run
// beside the window, and its summary at the end.
#include <wx/msgdlg.h>

#include "MainFrame.h"
#include "existing_outputs.h"
#include "folder_choice_dialog.h"
#include "folder_progress_dialog.h"
#include "folder_summary_dialog.h"
#include "messages.h"

namespace {

void reportFolderOutcome(wxFrame* frame, const harlune_ui::FolderOutcome& outcome) {
    frame->SetStatusText(harlune_ui::folderHeadline(outcome).BeforeFirst('\n'));
    harlune_ui::FolderSummaryDialog summary(frame, outcome);
    summary.ShowModal();
}

// Asked once for the whole run, when outputs are already there and the
// user has not said to leave them: replace them, leave them, or stop here.
// Leaving them is the default, so Return and Escape replace nothing.
bool settleExistingOutputs(wxWindow* parent, harlune_ui::FolderRequest& request) {
    if (request.skipExisting) return true;
    const harlune_ui::ExistingOutputs found = harlune_ui::findExistingOutputs(request);
    if (found.existing == 0) return true;
    const wxString text =
        wxString::Format("%d of the %d cells are already converted in ", found.existing, found.cells) +
        harlune_ui::folderDestination(request) + ".\nReplace them with new conversions?";
    wxMessageDialog ask(parent, text, harlune_ui::kConvertFolderTitle,
                        wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION);
    ask.SetYesNoCancelLabels("Replace them", "Leave them as they are", "Cancel");
    switch (ask.ShowModal()) {
        case wxID_YES:
            request.replaceExisting = true;
            return true;
        case wxID_NO:
            request.skipExisting = true;
            return true;
        default:
            return false;
    }
}

}  // namespace

void MainFrame::OnConvertFolder(wxCommandEvent&) { ConvertFolder(wxEmptyString); }

void MainFrame::ConvertFolder(const wxString& inputFolder) {
    // One folder at a time: asking again brings the running one forward.
    if (wxWindow* running = FindWindowByName(harlune_ui::kFolderProgressName, this)) {
        running->Raise();
        return;
    }
    harlune_ui::FolderChoiceDialog choice(this, inputFolder);
    if (choice.ShowModal() != wxID_OK) return;
    harlune_ui::FolderRequest request = choice.request();
    if (request.inputFolder.empty() || request.outputFolder.empty()) return;
    harlune_ui::rememberFolderRequest(request);
    if (!settleExistingOutputs(this, request)) return;

    auto* progress = new harlune_ui::FolderProgressDialog(
        this, request, [this](const harlune_ui::FolderOutcome& outcome) { reportFolderOutcome(this, outcome); });
    wxString error;
    if (!progress->start(&error)) {
        progress->Destroy();
        SetStatusText(error.BeforeFirst('\n'));
        wxMessageBox(error, dted::text::kErrorCaption, wxICON_ERROR, this);
        return;
    }
    progress->Show();
}
