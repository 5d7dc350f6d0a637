// A labelled field with its "..." button, one row of a dialog's grid of
// three columns, the button kept off the dialog's edge.
#pragma once

class wxButton;
class wxFlexGridSizer;
class wxString;
class wxWindow;

namespace harlune_ui {

// Adds `label`, `field` and a "..." button to `rows`; the caller binds the
// button it returns.
wxButton* addBrowseRow(wxWindow* dialog, wxFlexGridSizer* rows, const wxString& label, wxWindow* field);

}  // namespace harlune_ui
