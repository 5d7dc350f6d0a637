#include "ui/preview_frame.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <filesystem>

#include "dted/messages.h"
#include "files/output_target.h"
#include "ui/cell_pane.h"
#include "ui/dialog_folders.h"
#include "ui/path_text.h"
#include "view/png_file.h"

namespace {

// Two pictures with all their summary lines want room: the preview opens
// this large where the screen has it, and a part of the screen otherwise.
const wxSize kOpeningSize(1200, 900);
constexpr int kScreenShareTenths = 9;

wxSize openingSize(const wxWindow* parent) {
    const wxRect screen = wxDisplay(parent).GetClientArea();
    return {std::min(kOpeningSize.x, screen.width * kScreenShareTenths / 10),
            std::min(kOpeningSize.y, screen.height * kScreenShareTenths / 10)};
}

}  // namespace

PreviewFrame::PreviewFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Harlune Preview", wxDefaultPosition, openingSize(parent), wxDEFAULT_FRAME_STYLE,
              kPreviewFrameName) {
    auto* panel = new wxPanel(this);
    input_ = new CellPane(panel, "Input");
    output_ = new CellPane(panel, "Output");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(input_, 1, wxEXPAND);
    row->Add(output_, 1, wxEXPAND);
    panel->SetSizer(row);
    CreateStatusBar(1, wxST_SIZEGRIP, wxID_ANY, "preview_status");

    auto* fileMenu = new wxMenu;
    fileMenu->Append(kSaveInputPicture, "Save &input picture...\tCtrl+S", "Save the input cell's picture as PNG");
    fileMenu->Append(kSaveOutputPicture, "Save &output picture...", "Save the output cell's picture as PNG");
    fileMenu->AppendSeparator();
    fileMenu->Append(wxID_CLOSE, "&Close\tCtrl+W", "Close the preview");
    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "&File");
    SetMenuBar(menuBar);
    // Escape closes the preview too, as it closes a dialog.
    wxAcceleratorEntry escape(wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE);
    SetAcceleratorTable(wxAcceleratorTable(1, &escape));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { savePicture(input_); }, kSaveInputPicture);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { savePicture(output_); }, kSaveOutputPicture);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(input_->hasCell()); }, kSaveInputPicture);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(output_->IsShown() && output_->hasCell()); },
        kSaveOutputPicture);
}

// One pixel per post over the panes' shared ramp, written as every file is:
// whole, or not at all, and never over a cell the preview shows. The file
// dialog has asked before an existing picture is replaced.
void PreviewFrame::savePicture(CellPane* pane) {
    if (!pane->hasCell()) return;
    wxFileDialog dialog(this, "Save Picture", harlune_ui::startFolder(wxEmptyString), pane->cellName() + ".png",
                        "PNG pictures (*.png)|*.png", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string path = harlune_ui::pathBytes(dialog.GetPath());
    harlune_ui::rememberFileFolder(dialog.GetPath());
    const files::OutputLook look =
        files::lookAtOutput(path, files::filesRead({input_->cellPath(), output_->cellPath()}));
    const files::WriteOptions options{
        look.existing ? files::ReplacePolicy::Replace : files::ReplacePolicy::KeepExisting, false, look.existing};
    const files::Result written =
        look.refusal.ok ? view::writePng(path, pane->fullPicture().image, options) : look.refusal;
    if (!written.ok) {
        SetStatusText(harlune_ui::shownText(written.message));
        wxMessageBox(harlune_ui::shownText(written.text()), dted::text::kErrorCaption, wxICON_ERROR, this);
        return;
    }
    SetStatusText(harlune_ui::shownText("Picture written: " + path));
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
    // One ramp for both panes, so that one colour is one height side by side.
    std::optional<view::HeightRange> shared = input_->ownRange();
    if (const auto other = outputExists ? output_->ownRange() : std::nullopt) {
        shared =
            shared ? view::HeightRange{std::min(shared->low, other->low), std::max(shared->high, other->high)} : other;
    }
    input_->useRange(shared);
    output_->useRange(shared);
    output_->GetParent()->Layout();
    SetStatusText(wxEmptyString);
}
