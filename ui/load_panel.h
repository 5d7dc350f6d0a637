// The "Load" group: the input path field and its "..." browse button.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>

// Sent up to the frame when a browse action has put a path in the field, or
// the caret leaves the field.
wxDECLARE_EVENT(EVT_INPUT_CHOSEN, wxCommandEvent);

class wxButton;
class wxTextCtrl;

class LoadPanel : public wxPanel {
public:
    LoadPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name);

    void OnLoad(wxCommandEvent& event);
    wxString GetLoadTextCtrlValue();
    void SetLoadTextCtrlValue(wxString value);

private:
    void announceChoice();

    wxTextCtrl* loadTextCtrl;
    wxButton* loadButton;

    wxDECLARE_CLASS(LoadPanel);
    wxDECLARE_EVENT_TABLE();
};
