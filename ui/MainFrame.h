// The one main window: menus, status bar, the two path panels and the Quit
// and Convert buttons.
#pragma once

#include <string>

#include <wx/frame.h>

class LoadPanel;
class SavePanel;
class wxPanel;

// The default frame style without a resize border or maximise box: the
// window keeps the size of what it holds.
inline constexpr long kMainFrameStyle = wxCAPTION | wxCLIP_CHILDREN | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX;

class MainFrame : public wxFrame {
public:
    MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style);

    void OnConvert(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);
    bool askBeforeReplacing(const std::string& question);

    wxPanel* mainPanel;
    LoadPanel* loadPanel;
    SavePanel* savePanel;

    wxDECLARE_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};
