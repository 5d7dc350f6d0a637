/*
 * Fills the grid in the order label, field, button, since a grid sizer places items as they are
 * added; only the field stretches within its cell.
 */
#include "ui/browse_row.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace harlune_ui {

wxButton* addBrowseRow(wxWindow* dialog, wxFlexGridSizer* rows, const wxString& label, wxWindow* field) {
    rows->Add(new wxStaticText(dialog, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    rows->Add(field, 1, wxEXPAND);
    auto* browse = new wxButton(dialog, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    rows->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    return browse;
}

}  // namespace harlune_ui
