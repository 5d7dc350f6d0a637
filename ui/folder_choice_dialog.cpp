/*
 * Collects the folders and level of a folder conversion in a dialog, keeps them in the
 * configuration and works out the folder the cells go into. A FolderRequest carries the values
 * both ways: the stored one fills the controls, and request() reads the controls back into a new
 * one. The dialog loads the stored request itself, but storing a new one takes a separate call to
 * rememberFolderRequest.
 */
#include "ui/folder_choice_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/browse_row.h"
#include "ui/dialog_folders.h"

namespace harlune_ui {

namespace {

const char* const kInputFolderKey = "/FolderConversion/InputFolder";
const char* const kOutputFolderKey = "/FolderConversion/OutputFolder";
const char* const kLevelKey = "/FolderConversion/Level";

const char* const kLevelLabels[] = {"Level 0 (30\u2033)", "Level 1 (3\u2033)", "Level 2 (1\u2033)"};

}  // namespace

wxString folderDestination(const FolderRequest& request) {
    // Trailing slashes go first, since the text after the last one would be empty: "/data/e010/"
    // with output "/out" gives "/out/e010". A lone "/" is kept.
    wxString input = request.inputFolder;
    while (input.length() > 1 && input.EndsWith("/")) input.RemoveLast();
    const wxString name = input.AfterLast('/');
    wxString output = request.outputFolder;
    // An input of "/", or one ending in "." or "..", has no name of its own to add, so the output
    // folder is used as it stands.
    if (name.empty() || name == "." || name == "..") return output;
    if (!output.EndsWith("/")) output += "/";
    return output + name;
}

// The level indexes the table unchecked, so it must be 0, 1 or 2.
wxString levelLabel(int level) { return wxString::FromUTF8(kLevelLabels[level]); }

FolderRequest rememberedFolderRequest() {
    wxConfigBase* config = wxConfigBase::Get();
    FolderRequest request;
    request.inputFolder = config->Read(kInputFolderKey, wxEmptyString);
    request.outputFolder = config->Read(kOutputFolderKey, wxEmptyString);
    const long level = config->ReadLong(kLevelKey, 2);
    // The stored number is checked because it later indexes the labels and the choice: a stored 7
    // comes back as 2.
    request.level = level >= 0 && level <= 2 ? static_cast<int>(level) : 2;
    return request;
}

void rememberFolderRequest(const FolderRequest& request) {
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kInputFolderKey, request.inputFolder);
    config->Write(kOutputFolderKey, request.outputFolder);
    config->Write(kLevelKey, static_cast<long>(request.level));
    config->Flush();
}

FolderChoiceDialog::FolderChoiceDialog(wxWindow* parent, const wxString& inputFolder)
    : wxDialog(parent, wxID_ANY, kConvertFolderTitle) {
    auto* rows = new wxFlexGridSizer(3, wxSize(8, 8));
    rows->AddGrowableCol(1);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    GetSizer()->Add(rows, 1, wxEXPAND | wxALL, 12);

    inputField = addFolderRow("Input folder:", "Folder to convert");
    outputField = addFolderRow("Output folder:", "Folder to write into");
    rows->Add(new wxStaticText(this, wxID_ANY, "Convert to:"), 0, wxALIGN_CENTER_VERTICAL);
    levelChoice = new wxChoice(this, wxID_ANY);
    // Appended in order from 0, so that the selection's index is the level itself.
    for (int level = 0; level <= 2; ++level) levelChoice->Append(levelLabel(level));
    rows->Add(levelChoice, 0);
    // The first spacer fills the third column of the level row; the second skips the label column,
    // putting the check box under the choice.
    rows->AddStretchSpacer();
    rows->AddStretchSpacer();
    skipExistingBox = new wxCheckBox(this, wxID_ANY, "Leave cells already converted alone");
    rows->Add(skipExistingBox, 0);
    rows->AddStretchSpacer();

    GetSizer()->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 12);
    // The button says what it does.
    FindWindow(wxID_OK)->SetLabel("Convert");
    // The last run's folders and level, a folder dropped on the window
    // taking the input's place.
    FolderRequest last = rememberedFolderRequest();
    if (!inputFolder.empty()) last.inputFolder = inputFolder;
    setRequest(last);
    // Without both folders there is nothing to run.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Enable(!inputField->IsEmpty() && !outputField->IsEmpty()); }, wxID_OK);
    Fit();
}

wxTextCtrl* FolderChoiceDialog::addFolderRow(const wxString& label, const wxString& browseTitle) {
    // Finds the grid as the first item of the dialog's sizer, so the constructor must add it there
    // before any row is made.
    auto* rows = static_cast<wxFlexGridSizer*>(GetSizer()->GetItem(size_t{0})->GetSizer());
    auto* field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(420, -1));
    wxButton* browse = addBrowseRow(this, rows, label, field);
    browse->Bind(wxEVT_BUTTON, [this, field, browseTitle](wxCommandEvent&) {
        wxDirDialog dialog(this, browseTitle, field->IsEmpty() ? startFolder(wxEmptyString) : field->GetValue());
        if (dialog.ShowModal() != wxID_OK) return;
        field->SetValue(dialog.GetPath());
        rememberFolder(dialog.GetPath());
    });
    return field;
}

FolderRequest FolderChoiceDialog::request() const {
    // replaceExisting is not among the controls and keeps its default, false.
    return {inputField->GetValue(), outputField->GetValue(), levelChoice->GetSelection(), skipExistingBox->GetValue()};
}

void FolderChoiceDialog::setRequest(const FolderRequest& request) {
    inputField->SetValue(request.inputFolder);
    outputField->SetValue(request.outputFolder);
    levelChoice->SetSelection(request.level);
    skipExistingBox->SetValue(request.skipExisting);
}

}  // namespace harlune_ui
