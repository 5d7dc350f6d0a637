#include "ui/path_controls.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "ui/control_sizes.h"
#include "ui/ids.h"

namespace harlune_ui {

PathControls createPathControls(wxPanel* panel, const wxString& groupLabel) {
    new wxStaticBox(panel, wxID_STATIC, groupLabel, wxDefaultPosition, wxSize(580, 65), 0);
    // Both panels' fields and buttons share ids: ID_SAVE on the field, which
    // has no handler, and ID_LOAD on the button, which each panel binds to
    // its own browse action.
    auto* field = new wxTextCtrl(panel, ID_SAVE, wxEmptyString, wxPoint(12, 24), wxSize(500, 24), 0);
    auto* button = new wxButton(panel, ID_LOAD, "...", wxPoint(524, 22), wxDefaultSize, wxBU_EXACTFIT);
    growToBestSize(field);
    padExactFitButton(button);
    return {field, button};
}

}  // namespace harlune_ui
