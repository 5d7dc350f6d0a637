// The three children every path panel holds, at fixed places inside the
// panel (the panels have no sizer): a group box, the path field and its
// "..." browse button.
#pragma once

#include <wx/string.h>

class wxButton;
class wxPanel;
class wxTextCtrl;

namespace harlune_ui {

struct PathControls {
    wxTextCtrl* field;
    wxButton* browseButton;
};

// Creates the children of `panel`, with `groupLabel` on the group box.
PathControls createPathControls(wxPanel* panel, const wxString& groupLabel);

}  // namespace harlune_ui
