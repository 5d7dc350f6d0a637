// File > Convert folder...: the folders and level asked for, the batch run
// beside the window, and its summary at the end.
#include <wx/msgdlg.h>

#include "MainFrame.h"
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
    const harlune_ui::FolderRequest request = choice.request();
    if (request.inputFolder.empty() || request.outputFolder.empty()) return;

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
