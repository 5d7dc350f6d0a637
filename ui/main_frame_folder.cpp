// File > Convert folder...: the folders and level asked for, the batch run
// beside the window, and its summary at the end.
#include <wx/msgdlg.h>

#include "dted/messages.h"
#include "ui/convert_program.h"
#include "ui/existing_outputs.h"
#include "ui/folder_choice_dialog.h"
#include "ui/folder_progress_dialog.h"
#include "ui/folder_summary_dialog.h"
#include "ui/main_frame.h"
#include "ui/path_text.h"

namespace {

// When outputs are already there and the user has not said to leave them,
// asks what to do with them; false to stop here.
bool settleExistingOutputs(wxWindow* parent, harlune_ui::FolderRequest& request) {
    // A request that already skips existing outputs needs no question, so the search for them is
    // not made at all.
    if (request.skipExisting) return true;
    const harlune_ui::ExistingOutputs found = harlune_ui::findExistingOutputs(request);
    if (found.existing == 0) return true;
    const wxString question =
        wxString::Format("%d of the %d cells are already converted in ", found.existing, found.cells) +
        harlune_ui::folderDestination(request) + ".\nReplace them with new conversions?";
    // The answer is written into the caller's request: Replace and Leave each set one flag, which
    // convertRun() later turns into --force or --skip-existing. Cancel leaves both as they were.
    switch (harlune_ui::askAboutExistingOutputs(parent, harlune_ui::kConvertFolderTitle, question)) {
        case harlune_ui::ExistingChoice::Replace:
            request.replaceExisting = true;
            return true;
        case harlune_ui::ExistingChoice::Leave:
            request.skipExisting = true;
            return true;
        case harlune_ui::ExistingChoice::Cancel:
            break;
    }
    return false;
}

harlune_ui::BatchRun convertRun(const harlune_ui::FolderRequest& request) {
    harlune_ui::BatchRun run;
    run.title = harlune_ui::kConvertFolderTitle;
    run.heading = "Converting " + request.inputFolder;
    run.program = harlune_ui::convertProgramPath();
    // Each argument is an element of its own, so a folder name with spaces needs no quoting. Level
    // 1 becomes the two elements "--level" and "1".
    run.arguments = {"-o", harlune_ui::pathBytes(request.outputFolder), "--level", std::to_string(request.level),
                     "--progress-lines"};
    if (request.skipExisting) run.arguments.push_back("--skip-existing");
    if (request.replaceExisting) run.arguments.push_back("--force");
    // The input folder goes in last, after the flags that depend on the request.
    run.arguments.push_back(harlune_ui::pathBytes(request.inputFolder));
    run.destination = harlune_ui::folderDestination(request);
    run.doneWord = "Converted";
    run.notRun = "The folder could not be converted.";
    return run;
}

}  // namespace

void MainFrame::OnConvertFolder(wxCommandEvent&) { ConvertFolder(wxEmptyString); }

bool MainFrame::RaiseRunningBatch() {
    // The running dialog is looked up by its window name below this frame, so the frame keeps no
    // pointer that would have to be cleared when the dialog goes away.
    wxWindow* running = FindWindowByName(harlune_ui::kFolderProgressName, this);
    if (running) running->Raise();
    return running != nullptr;
}

void MainFrame::ConvertFolder(const wxString& inputFolder) {
    // One batch at a time: asking again brings the running one forward.
    if (RaiseRunningBatch()) return;
    harlune_ui::FolderChoiceDialog choice(this, inputFolder);
    if (choice.ShowModal() != wxID_OK) return;
    harlune_ui::FolderRequest request = choice.request();
    if (request.inputFolder.empty() || request.outputFolder.empty()) return;
    // Remembered before the question about existing outputs, so a flag set by that answer is not
    // in the request handed over here, and a Cancel there does not lose the choices.
    harlune_ui::rememberFolderRequest(request);
    if (!settleExistingOutputs(this, request)) return;
    RunBatch(convertRun(request));
}

void MainFrame::ShowError(const wxString& error) {
    // A message of one line goes into the status bar whole, as BeforeFirst() returns the full
    // string when there is no newline.
    SetStatusText(error.BeforeFirst('\n'));
    wxMessageBox(error, dted::text::kErrorCaption, wxICON_ERROR, this);
}

void MainFrame::RunBatch(const harlune_ui::BatchRun& run) {
    // Made on the heap because Show() returns at once and the dialog outlives this method. The
    // callback captures the frame, which is the dialog's parent.
    auto* progress = new harlune_ui::FolderProgressDialog(this, run, [this](const harlune_ui::FolderOutcome& outcome) {
        SetStatusText(harlune_ui::folderHeadline(outcome).BeforeFirst('\n'));
        harlune_ui::FolderSummaryDialog summary(this, outcome);
        summary.ShowModal();
    });
    wxString error;
    if (!progress->start(&error)) {
        // A dialog whose run did not start is never shown, so nobody could close it; it is
        // destroyed here before the error is reported.
        progress->Destroy();
        ShowError(error);
        return;
    }
    progress->Show();
}
