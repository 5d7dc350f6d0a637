#include "ui/check_cells_dialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/process.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <vector>

#include "ui/child_output.h"
#include "ui/convert_program.h"
#include "ui/folder_summary_dialog.h"
#include "ui/path_text.h"

namespace harlune_ui {

namespace {

const char* const kColumns[] = {"Path", "Where", "Severity", "Rule", "Found"};
const int kColumnWidths[] = {260, 160, 70, 140, 420};

}  // namespace

CheckCellsDialog::CheckCellsDialog(wxWindow* parent, const wxString& path)
    : wxDialog(parent, wxID_ANY, kCheckCellsTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kCheckCellsName),
      path(path),
      timer(this) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    headlineLabel = new wxStaticText(this, wxID_ANY, "Checking " + path + "...");
    column->Add(headlineLabel, 0, wxALL, 12);
    rows = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(720, 300), wxLC_REPORT | wxLC_HRULES);
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
        rows->AppendColumn(kColumns[i], wxLIST_FORMAT_LEFT, kColumnWidths[i]);
    column->Add(rows, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    copyButton = new wxButton(this, wxID_ANY, "Copy report");
    copyButton->Disable();
    copyButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { copyToClipboard(listText); });
    buttons->Add(copyButton, 0);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CLOSE), 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(column);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
    SetEscapeId(wxID_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(wxEVT_TIMER, &CheckCellsDialog::OnTimer, this);
    Bind(wxEVT_END_PROCESS, &CheckCellsDialog::OnEnd, this);
}

CheckCellsDialog::~CheckCellsDialog() {
    // Closed while the check runs: stop it, and let wx reap it.
    if (process && pid != 0 && !done) {
        wxProcess::Kill(pid, wxSIGTERM);
        process->Detach();
        process.release();
    }
}

bool CheckCellsDialog::start(wxString* error) {
    const wxString program = checkProgramPath();
    if (program.empty()) {
        *error = "Cells could not be checked\nharlune-check is not installed beside this program";
        return false;
    }
    process = std::make_unique<wxProcess>(this);
    pid = startChild({pathBytes(program), "--json", "--", pathBytes(path)}, *process);
    if (pid == 0) {
        process.reset();
        *error = "Cells could not be checked\n" + program;
        return false;
    }
    timer.Start(100);
    return true;
}

void CheckCellsDialog::OnTimer(wxTimerEvent&) { drainOutput(); }

// Read as it comes, so that a long report never fills the pipe and stalls the check.
void CheckCellsDialog::drainOutput() {
    if (!process) return;
    output += availableOutput(process->GetInputStream());
    errorOutput += availableOutput(process->GetErrorStream());
}

void CheckCellsDialog::OnEnd(wxProcessEvent& event) {
    timer.Stop();
    drainOutput();
    done = true;
    showReport(event.GetExitCode());
}

void CheckCellsDialog::showReport(int exitCode) {
    const CheckReport report = readCheckReport(output);
    // What harlune-check could not check at all (a folder it could not read,
    // one with no cell) it says on stderr.
    headlineText = report.headline.empty() ? "The cells could not be checked." : shownText(report.headline);
    if (!errorOutput.empty()) headlineText += "\n" + shownText(errorOutput).Trim();
    if (exitCode == 0 && !report.headline.empty()) headlineText += "\nEvery cell is sound.";
    headlineLabel->SetLabel(headlineText);
    listText = shownText(checkReportText(report));
    for (const CheckRow& row : report.rows) {
        const long item = rows->InsertItem(rows->GetItemCount(), shownText(row.path));
        const std::string cells[] = {row.where, row.severity, row.rule, row.found};
        for (int column = 1; column < static_cast<int>(std::size(kColumns)); ++column)
            rows->SetItem(item, column, shownText(cells[column - 1]));
    }
    copyButton->Enable(!listText.empty());
    Layout();
    Fit();
}

}  // namespace harlune_ui
