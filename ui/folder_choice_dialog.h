// File > Convert folder...: the folder to read, the folder to write into
// and the level to convert to.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace harlune_ui {

inline const char* const kConvertFolderTitle = "Convert folder";

struct FolderRequest {
    wxString inputFolder;
    wxString outputFolder;
    int level = 2;
    // Outputs already there are left alone rather than counted as failures,
    // so a stopped run can be finished.
    bool skipExisting = false;
    // Outputs already there are replaced: the user said so when asked.
    bool replaceExisting = false;
};

// Where the cells go: as with `cp -r`, the input folder keeps its own name
// inside the output folder.
wxString folderDestination(const FolderRequest& request);

// The spacing beside each level, as the user knows cells by it.
wxString levelLabel(int level);

// The folders and level of the last run, remembered across runs.
FolderRequest rememberedFolderRequest();
void rememberFolderRequest(const FolderRequest& request);

class FolderChoiceDialog : public wxDialog {
public:
    FolderChoiceDialog(wxWindow* parent, const wxString& inputFolder);

    FolderRequest request() const;
    void setRequest(const FolderRequest& request);

private:
    wxTextCtrl* addFolderRow(const wxString& label, const wxString& browseTitle);

    wxTextCtrl* inputField;
    wxTextCtrl* outputField;
    wxChoice* levelChoice;
    wxCheckBox* skipExistingBox;
};

}  // namespace harlune_ui
