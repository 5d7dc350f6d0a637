/*
 * Holds an output path that is typed or picked in a file dialog. The constructor makes the window,
 * fills it with the shared path controls and routes the button's click to OnSave. The path is kept
 * only in the text field, which the accessors read and write directly.
 */
#include "ui/save_panel.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "ui/dted_file_dialog.h"
#include "ui/ids.h"
#include "ui/path_controls.h"

wxIMPLEMENT_CLASS(SavePanel, wxPanel);

wxBEGIN_EVENT_TABLE(SavePanel, wxPanel) EVT_MENU(ID_LOAD, SavePanel::OnSave) wxEND_EVENT_TABLE()

    SavePanel::SavePanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
    // The base was default-constructed, so the window must be created before it can parent the
    // controls.
    wxPanel::Create(parent, id, pos, size, style, name);
    const harlune_ui::PathControls controls = harlune_ui::createPathControls(this, "Convert");
    saveTextCtrl = controls.field;
    saveButton = controls.browseButton;
    // The button carries ID_LOAD like the input panel's; binding the click
    // here keeps it to this panel's own browse action.
    Connect(ID_LOAD, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(SavePanel::OnSave), nullptr, this);
}

void SavePanel::OnSave(wxCommandEvent&) {
    // No path returned leaves the field's text as it was.
    if (const auto path =
            harlune_ui::chooseDtedFile(this, harlune_ui::kSaveDialogTitle, saveTextCtrl->GetValue(), wxFD_SAVE)) {
        saveTextCtrl->SetValue(*path);
    }
}

wxString SavePanel::GetSaveTextCtrlValue() { return saveTextCtrl->GetValue(); }

void SavePanel::SetSaveTextCtrlValue(wxString value) { saveTextCtrl->SetValue(value); }
