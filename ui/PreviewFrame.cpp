/*
 * Shows an input cell and, when its file exists, the output cell beside it. showCells loads the
 * panes first, then joins the height ranges they report and hands the result back to both, so the
 * loading must stay ahead of the ranges. A hidden output pane gives no range, whatever it showed
 * before.
 */
#include "PreviewFrame.h"

#include <wx/accel.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <filesystem>

#include "CellPane.h"

PreviewFrame::PreviewFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Harlune Preview", wxDefaultPosition, wxSize(900, 720), wxDEFAULT_FRAME_STYLE,
              kPreviewFrameName) {
    auto* panel = new wxPanel(this);
    input_ = new CellPane(panel, "Input");
    output_ = new CellPane(panel, "Output");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(input_, 1, wxEXPAND);
    row->Add(output_, 1, wxEXPAND);
    panel->SetSizer(row);
    CreateStatusBar(1, wxST_SIZEGRIP, wxID_ANY, "preview_status");

    // Ctrl+W and Escape close the preview, as they close a document window.
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'W', wxID_CLOSE}, {wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE}};
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
}

void PreviewFrame::showCells(const std::string& input, const std::string& output) {
    if (input.empty()) {
        input_->showMessage("No cell is named in the Load field.");
    } else {
        input_->showCell(input);
    }
    std::error_code error;
    // With an error code, exists does not throw; a path that cannot be looked up counts as no
    // output.
    const bool outputExists = !output.empty() && std::filesystem::exists(output, error);
    if (outputExists) output_->showCell(output);
    output_->Show(outputExists);
    // One ramp for both panes, so that one colour is one height side by side.
    std::optional<view::HeightRange> shared = input_->ownRange();
    if (const auto other = outputExists ? output_->ownRange() : std::nullopt) {
        // Ranges of 10 to 200 and -5 to 150 join to -5 to 200.
        shared = shared ? view::HeightRange{std::min(shared->low, other->low), std::max(shared->high, other->high)}
                        : other;
    }
    input_->useRange(shared);
    output_->useRange(shared);
    output_->GetParent()->Layout();
    SetStatusText(wxEmptyString);
}
