#include "PreviewFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>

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
}

void PreviewFrame::showCells(const std::string& input, const std::string& output) {
    if (input.empty()) {
        input_->showMessage("No cell is named in the Load field.");
    } else {
        input_->showCell(input);
    }
    std::error_code error;
    const bool outputExists = !output.empty() && std::filesystem::exists(output, error);
    if (outputExists) output_->showCell(output);
    output_->Show(outputExists);
    output_->GetParent()->Layout();
    SetStatusText(wxEmptyString);
}
