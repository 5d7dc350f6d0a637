#include "ui/folder_progress_dialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/process.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <vector>

#include "ui/child_output.h"
#include "ui/path_text.h"

namespace harlune_ui {

namespace {

wxString minutesAndSeconds(long seconds) { return wxString::Format("%ld:%02ld", seconds / 60, seconds % 60); }

}  // namespace

FolderProgressDialog::FolderProgressDialog(wxWindow* parent, const BatchRun& run, Finished finished)
    : wxDialog(parent, wxID_ANY, run.title, wxDefaultPosition, wxDefaultSize, wxCAPTION, kFolderProgressName),
      finished(std::move(finished)),
      timer(this) {
    outcome.run = run;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, run.heading), 0, wxALL, 12);
    gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxSize(360, -1));
    column->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    doneText = new wxStaticText(this, wxID_ANY, "Searching for cells...");
    failuresText = new wxStaticText(this, wxID_ANY, "Failures: 0");
    timeLeftText = new wxStaticText(this, wxID_ANY, "Time left: estimating...");
    elapsedText = new wxStaticText(this, wxID_ANY, "Time spent: 0:00");
    // Long paths are cut in the middle, keeping the folder's start and the
    // cell's name, rather than widening the dialog.
    currentText = new wxStaticText(this, wxID_ANY, "Cell: ", wxDefaultPosition, wxSize(360, -1),
                                   wxST_ELLIPSIZE_MIDDLE | wxST_NO_AUTORESIZE);
    for (wxStaticText* text : {doneText, failuresText, timeLeftText, elapsedText, currentText})
        column->Add(text, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    column->Add(cancelButton, 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizerAndFit(column);

    cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancel(); });
    // Escape and the close box mean Cancel, never an unseen stop.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { cancel(); });
    Bind(wxEVT_TIMER, &FolderProgressDialog::OnTimer, this);
    Bind(wxEVT_END_PROCESS, &FolderProgressDialog::OnEnd, this);
}

FolderProgressDialog::~FolderProgressDialog() {
    // The window is closing under a running conversion: stop the child,
    // which cleans up after itself, and let wx reap it.
    if (process && pid != 0) {
        wxProcess::Kill(pid, wxSIGTERM);
        process->Detach();
        process.release();
    }
}

bool FolderProgressDialog::start(wxString* error) {
    std::vector<std::string> arguments = {pathBytes(outcome.run.program)};
    arguments.insert(arguments.end(), outcome.run.arguments.begin(), outcome.run.arguments.end());
    process = std::make_unique<wxProcess>(this);
    startTime = std::chrono::steady_clock::now();
    pid = startChild(arguments, *process);
    if (pid == 0) {
        process.reset();
        *error = outcome.run.title + " could not be started\n" + outcome.run.program;
        return false;
    }
    timer.Start(100);
    return true;
}

void FolderProgressDialog::cancel() {
    if (pid == 0 || !cancelButton->IsEnabled()) return;
    // The child removes its temporary files and keeps the finished
    // outputs; the end of the process, not this click, ends the dialog.
    outcome.cancelled = true;
    cancelButton->Disable();
    timeLeftText->SetLabel("Stopping...");
    wxProcess::Kill(pid, wxSIGTERM);
}

void FolderProgressDialog::OnTimer(wxTimerEvent&) {
    drainOutput();
    showProgress();
}

void FolderProgressDialog::drainOutput() {
    if (!process) return;
    pendingLine += availableOutput(process->GetInputStream());
    std::string::size_type newline;
    while ((newline = pendingLine.find('\n')) != std::string::npos) {
        outcome.tally.take(pendingLine.substr(0, newline));
        pendingLine.erase(0, newline + 1);
    }
    // Read as it comes, so that a chatty child never fills the pipe and stalls.
    outcome.errorOutput += availableOutput(process->GetErrorStream());
}

void FolderProgressDialog::showProgress() {
    const BatchTally& tally = outcome.tally;
    if (!tally.total) return;
    const int total = *tally.total;
    const int done = std::min(tally.done(), total);
    gauge->SetRange(std::max(total, 1));
    gauge->SetValue(done);
    doneText->SetLabel(wxString::Format("Cells done: %d of %d", done, total));
    failuresText->SetLabel(wxString::Format("Failures: %zu", tally.failures.size()));
    const auto elapsed = std::chrono::steady_clock::now() - startTime;
    elapsedText->SetLabel("Time spent: " +
                          minutesAndSeconds(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
    if (!tally.current.empty()) currentText->SetLabel("Cell: " + shownText(tally.current));
    if (outcome.cancelled || done == 0) return;
    const auto left = elapsed * (total - done) / done;
    timeLeftText->SetLabel("Time left: " +
                           minutesAndSeconds(std::chrono::duration_cast<std::chrono::seconds>(left).count()));
}

void FolderProgressDialog::OnEnd(wxProcessEvent& event) {
    timer.Stop();
    drainOutput();
    if (!pendingLine.empty()) outcome.tally.take(pendingLine);
    outcome.exitCode = event.GetExitCode();
    pid = 0;
    Hide();
    // Out of the toolkit's child-exit handling before the summary runs its
    // own modal loop; the process object goes with the dialog.
    CallAfter([this] {
        finished(outcome);
        Destroy();
    });
}

}  // namespace harlune_ui
