// The "Convert" group: the output path field and its "..." browse button.
#pragma once

#include <wx/panel.h>

class wxButton;
class wxTextCtrl;

class SavePanel : public wxPanel {
public:
    SavePanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void OnSave(wxCommandEvent& event);
    wxString GetSaveTextCtrlValue();
    void SetSaveTextCtrlValue(wxString value);

private:
    wxTextCtrl* saveTextCtrl;
    wxButton* saveButton;

    wxDECLARE_CLASS(SavePanel);
    wxDECLARE_EVENT_TABLE();
};
