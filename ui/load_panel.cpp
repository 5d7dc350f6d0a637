#include "ui/load_panel.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "ui/dted_file_dialog.h"
#include "ui/ids.h"
#include "ui/path_controls.h"

wxDEFINE_EVENT(EVT_INPUT_CHOSEN, wxCommandEvent);

wxIMPLEMENT_CLASS(LoadPanel, wxPanel);

wxBEGIN_EVENT_TABLE(LoadPanel, wxPanel) wxEND_EVENT_TABLE()

    LoadPanel::LoadPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
    wxPanel::Create(parent, id, pos, size, style, name);
    const harlune_ui::PathControls controls = harlune_ui::createPathControls(this, "Load");
    loadTextCtrl = controls.field;
    loadButton = controls.browseButton;
    // The button shares its id with File > Load; binding the click here
    // keeps it to this panel's own browse action.
    Connect(ID_LOAD, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(LoadPanel::OnLoad), nullptr, this);
    // A path typed by hand counts as chosen once the caret leaves the field;
    // not while the window is going away.
    loadTextCtrl->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        if (!wxGetTopLevelParent(this)->IsBeingDeleted()) announceChoice();
        event.Skip();
    });
}

void LoadPanel::announceChoice() {
    wxCommandEvent chosen(EVT_INPUT_CHOSEN, GetId());
    chosen.SetEventObject(this);
    ProcessWindowEvent(chosen);
}

void LoadPanel::OnLoad(wxCommandEvent&) {
    if (const auto path =
            harlune_ui::chooseDtedFile(this, harlune_ui::kLoadDialogTitle, loadTextCtrl->GetValue(), wxFD_OPEN)) {
        loadTextCtrl->SetValue(*path);
        announceChoice();
    }
}

wxString LoadPanel::GetLoadTextCtrlValue() { return loadTextCtrl->GetValue(); }

void LoadPanel::SetLoadTextCtrlValue(wxString value) { loadTextCtrl->SetValue(value); }
