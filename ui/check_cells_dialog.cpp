#include "ui/check_cells_dialog.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/process.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "ui/child_output.h"
#include "ui/convert_program.h"
#include "ui/folder_summary_dialog.h"
#include "ui/path_text.h"

namespace harlune_ui {

namespace {

const char* const kColumns[] = {"Path", "Where", "Severity", "Rule", "Found", "Wants"};
// Room between a column's widest text and the next column, in characters.
constexpr int kColumnGap = 2;
// The list grows to show every column whole, as far as the screen leaves
// room beside the dialog's borders and frame; past it, the list scrolls
// sideways.
constexpr int kScreenMargin = 48;

}  // namespace

CheckCellsDialog::CheckCellsDialog(wxWindow* parent, const wxString& path)
    : wxDialog(parent, wxID_ANY, kCheckCellsTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, kCheckCellsName),
      path(path),
      timer(this) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The list's paths are inside what was checked, named here once.
    headlineLabel = new wxStaticText(this, wxID_ANY, "Checking " + path + "...");
    column->Add(headlineLabel, 0, wxALL, 12);
    rows = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(720, 300), wxLC_REPORT | wxLC_HRULES);
    for (const char* title : kColumns) rows->AppendColumn(title);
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
    headlineLabel->SetLabel("Checked " + path + "\n" + headlineText);
    listText = shownText(checkReportText(report));
    const std::string checked = pathBytes(path);
    for (const CheckRow& row : report.rows) {
        const std::string cells[] = {
            pathWithin(row.path, checked), row.where, row.severity, row.rule, row.found, row.wants};
        const long item = rows->InsertItem(rows->GetItemCount(), shownText(cells[0]));
        for (int column = 1; column < static_cast<int>(std::size(kColumns)); ++column)
            rows->SetItem(item, column, shownText(cells[column]));
    }
    // Opened as wide as every column needs, the screen allowing; narrowed
    // by the user, the list scrolls sideways.
    const wxSize least = rows->GetMinSize();
    const int room = wxDisplay(this).GetClientArea().width - kScreenMargin;
    rows->SetMinSize(wxSize(std::clamp(fitColumns(), least.x, std::max(least.x, room)), least.y));
    copyButton->Enable(!listText.empty());
    Layout();
    Fit();
    rows->SetMinSize(least);
    // Grown, it still lies on the screen.
    const wxRect area = wxDisplay(this).GetClientArea();
    const wxRect now = GetRect();
    if (now.GetRight() > area.GetRight()) Move(std::max(area.x, area.GetRight() - now.width), now.y);
}

// Each column as wide as its widest text; the list's width that shows them all.
int CheckCellsDialog::fitColumns() {
    int total = 0;
    for (int column = 0; column < rows->GetColumnCount(); ++column) {
        int widest = rows->GetTextExtent(kColumns[column]).x;
        for (long item = 0; item < rows->GetItemCount(); ++item)
            widest = std::max(widest, rows->GetTextExtent(rows->GetItemText(item, column)).x);
        const int width = widest + kColumnGap * rows->GetCharWidth();
        rows->SetColumnWidth(column, width);
        total += width;
    }
    const int border = rows->GetSize().x - rows->GetClientSize().x;
    return total + border + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, rows);
}

}  // namespace harlune_ui
