// File > Make cells from elevation model...: the sources, the folder to
// write the cells into, their level and how heights are resampled.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace harlune_ui {

inline const char* const kMakeCellsTitle = "Make cells";

struct MakeRequest {
    wxArrayString sources;
    wxString outputFolder;
    int level = -1;  // -1: the finest the sources' spacing allows, as harlune-make chooses
    wxString resampling = "bilinear";
    // Cells already there are left alone, so a stopped run can be finished.
    bool skipExisting = false;
    // Cells already there are replaced: the user said so when asked.
    bool replaceExisting = false;
};

// harlune-make's arguments for the request: the output folder, the level
// and the sources, with `options` before the sources.
std::vector<std::string> makeArguments(const MakeRequest& request, const std::vector<std::string>& options);

// The sources, folder, level and resampling of the last run, remembered
// across runs.
MakeRequest rememberedMakeRequest();
void rememberMakeRequest(const MakeRequest& request);

class MakeChoiceDialog : public wxDialog {
public:
    explicit MakeChoiceDialog(wxWindow* parent);

    MakeRequest request() const;
    void setRequest(const MakeRequest& request);

private:
    wxTextCtrl* sourcesField;  // one path a line
    wxTextCtrl* outputField;
    wxChoice* levelChoice;
    wxChoice* resamplingChoice;
    wxCheckBox* skipExistingBox;
};

}  // namespace harlune_ui
