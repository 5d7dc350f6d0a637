// The one main window: menus, status bar, the two path panels and the Quit
// and Convert buttons.
#pragma once

#include <wx/frame.h>

#include <string>

#include "dted/convert_command.h"

namespace harlune_ui {
struct BatchRun;
}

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
    void OnConvertFolder(wxCommandEvent& event);
    void OnMakeCells(wxCommandEvent& event);
    void OnCheckCells(wxCommandEvent& event);

    // A cell given at start-up or dropped on the window: into the Load
    // field, with the output suggested.
    void LoadCell(const wxString& path);
    // Asks for the folders and level of a folder conversion, `inputFolder`
    // filled in, then runs it.
    void ConvertFolder(const wxString& inputFolder);
    // Checks the folder, archive or cell at `path` and lists the report.
    void CheckCells(const wxString& path);

private:
    void OnCharHook(wxKeyEvent& event);
    void OnInputChosen(wxCommandEvent& event);
    void takeDroppedPaths(const wxArrayString& paths);
    // Fills the Convert field from the Load field unless the user typed
    // their own output; true when the field changed.
    bool suggestOutput();
    // Selects the suggestion in the Convert field, once the focus has come.
    void OnOutputFocus(wxFocusEvent& event);
    bool askBeforeReplacing(const std::string& outputPath);
    bool askToConvertDamaged(const files::Result& damage);
    void showOutcome(const dted::ConvertOutcome& outcome, const std::string& outputPath);
    void showDamagedOutput(const dted::ConvertOutcome& outcome, const std::string& outputPath);
    // A batch beside the window, one at a time: true when one is running,
    // brought forward.
    bool RaiseRunningBatch();
    // Starts `run` with its progress dialog, the summary at its end.
    void RunBatch(const harlune_ui::BatchRun& run);
    // The error box, its first line in the status bar.
    void ShowError(const wxString& error);

    wxPanel* mainPanel;
    LoadPanel* loadPanel;
    SavePanel* savePanel;
    // The output last suggested: while the Convert field still holds it,
    // the next loaded cell's suggestion replaces it.
    wxString lastSuggestion;

    wxDECLARE_CLASS(MainFrame);
    wxDECLARE_EVENT_TABLE();
};
