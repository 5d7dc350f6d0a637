#include "folder_choice_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialog_folders.h"

namespace harlune_ui {

FolderChoiceDialog::FolderChoiceDialog(wxWindow* parent, const wxString& inputFolder)
    : wxDialog(parent, wxID_ANY, kConvertFolderTitle) {
    auto* rows = new wxFlexGridSizer(3, wxSize(8, 8));
    rows->AddGrowableCol(1);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    GetSizer()->Add(rows, 1, wxEXPAND | wxALL, 12);

    inputField = addFolderRow("Input folder:", "Folder to convert");
    outputField = addFolderRow("Output folder:", "Folder to write into");
    rows->Add(new wxStaticText(this, wxID_ANY, "Convert to:"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString levels[] = {"Level 0", "Level 1", "Level 2"};
    levelChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, levels);
    levelChoice->SetSelection(2);
    rows->Add(levelChoice, 0);
    rows->AddStretchSpacer();
    rows->AddStretchSpacer();
    skipExistingBox = new wxCheckBox(this, wxID_ANY, "Leave cells already converted alone");
    rows->Add(skipExistingBox, 0);
    rows->AddStretchSpacer();

    GetSizer()->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 12);
    inputField->SetValue(inputFolder);
    // Without both folders there is nothing to run.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(!inputField->IsEmpty() && !outputField->IsEmpty()); }, wxID_OK);
    Fit();
}

wxTextCtrl* FolderChoiceDialog::addFolderRow(const wxString& label, const wxString& browseTitle) {
    auto* rows = static_cast<wxFlexGridSizer*>(GetSizer()->GetItem(size_t{0})->GetSizer());
    rows->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(420, -1));
    rows->Add(field, 1, wxEXPAND);
    auto* browse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    rows->Add(browse, 0);
    browse->Bind(wxEVT_BUTTON, [this, field, browseTitle](wxCommandEvent&) {
        wxDirDialog dialog(this, browseTitle, field->IsEmpty() ? startFolder(wxEmptyString) : field->GetValue());
        if (dialog.ShowModal() != wxID_OK) return;
        field->SetValue(dialog.GetPath());
        rememberFolder(dialog.GetPath());
    });
    return field;
}

FolderRequest FolderChoiceDialog::request() const {
    return {inputField->GetValue(), outputField->GetValue(), levelChoice->GetSelection(), skipExistingBox->GetValue()};
}

void FolderChoiceDialog::setRequest(const FolderRequest& request) {
    inputField->SetValue(request.inputFolder);
    outputField->SetValue(request.outputFolder);
    levelChoice->SetSelection(request.level);
    skipExistingBox->SetValue(request.skipExisting);
}

}  // namespace harlune_ui
