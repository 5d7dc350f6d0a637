// File > Make cells from elevation model...: the sources, the folder to
// write the cells into, their level and how heights are resampled, and in
// an Advanced section the header fields and height options harlune-make
// takes.
#pragma once

#include <wx/arrstr.h>
// Not declared ahead: on Windows the name is a macro for the generic pane.
#include <wx/collpane.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

#include "dted/producer_fields.h"

class wxCheckBox;
class wxChoice;
class wxStaticText;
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
    // The Advanced section: harlune-make's defaults unless the user changes them.
    dted::ProducerValues header;
    wxString compilationDate;      // YYMM; empty: this month
    wxString sourceVerticalDatum;  // harlune-make's word; empty: the source's coordinate system says
    bool keepHeights = false;      // heights above EGM2008 kept, labelled E08
    wxString sourceNoData;         // empty: only the source's own nodata
};

// harlune-make's arguments for the request: the output folder, the level,
// the Advanced section's values that differ from harlune-make's defaults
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

    // What the first refused Advanced field takes, as shown under them;
    // empty when every field holds a value harlune-make takes.
    wxString problem() const;

private:
    // Shows what the first refused field takes; false when one is refused.
    bool checkAdvanced();

    wxTextCtrl* sourcesField;  // one path a line
    wxTextCtrl* outputField;
    wxChoice* levelChoice;
    wxChoice* resamplingChoice;
    wxCheckBox* skipExistingBox;
    wxCollapsiblePane* advancedPane;
    wxChoice* securityChoice;
    std::vector<wxTextCtrl*> headerFields;  // as dted::producerFields() lists them, security aside
    wxTextCtrl* compilationDateField;
    wxChoice* sourceDatumChoice;
    wxCheckBox* keepHeightsBox;
    wxTextCtrl* sourceNoDataField;
    wxStaticText* problemText;
};

}  // namespace harlune_ui
