#include "ui/main_frame.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "harlune_48.xpm"
#include "ui/cell_names.h"
#include "ui/control_sizes.h"
#include "ui/file_drop.h"
#include "ui/ids.h"
#include "ui/load_panel.h"
#include "ui/save_panel.h"

wxIMPLEMENT_CLASS(MainFrame, wxFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_MENU(ID_LOAD, MainFrame::OnLoad)
    EVT_MENU(ID_SAVE, MainFrame::OnSave)
    EVT_MENU(ID_CONVERT, MainFrame::OnConvert)
    EVT_MENU(ID_QUIT, MainFrame::OnQuit)
    EVT_MENU(ID_CONVERT_BUTTON, MainFrame::OnConvert)
    EVT_MENU(ID_QUIT_BUTTON, MainFrame::OnQuit)
    EVT_MENU(ID_ABOUT, MainFrame::OnAbout)
    EVT_MENU(ID_CONVERT_FOLDER, MainFrame::OnConvertFolder)
    EVT_MENU(ID_MAKE_CELLS, MainFrame::OnMakeCells)
    EVT_MENU(ID_PREVIEW, MainFrame::OnPreview)
    EVT_MENU(ID_CHECK_CELLS, MainFrame::OnCheckCells)
    EVT_COMMAND(wxID_ANY, EVT_INPUT_CHOSEN, MainFrame::OnInputChosen)
    EVT_CHAR_HOOK(MainFrame::OnCharHook)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {
    wxMenuBar* createMenuBar() {
        auto* fileMenu = new wxMenu(wxEmptyString, wxMENU_TEAROFF);
        fileMenu->Append(ID_LOAD, "L&oad...\tCtrl+O", "Load DTED file");
        // It only names the output; the cell is written by Convert.
        fileMenu->Append(ID_SAVE, "&Name output cell...\tCtrl+S", "Choose the file the converted cell is written to");
        fileMenu->Append(ID_CONVERT, "&Convert\tReturn", "Convert DTED file");
        fileMenu->Append(ID_CONVERT_FOLDER, "Convert &folder...", "Convert every DTED file in a folder");
        fileMenu->Append(ID_MAKE_CELLS, "&Make cells from elevation model...",
                         "Make DTED cells from elevation models such as SRTM or GeoTIFF files");
        fileMenu->AppendSeparator();
        fileMenu->Append(ID_QUIT, "E&xit\tCtrl+Q", "Quit Harlune");

        auto* viewMenu = new wxMenu(wxEmptyString, wxMENU_TEAROFF);
        viewMenu->Append(ID_PREVIEW, "&Preview\tCtrl+P", "Show the input and output cells");
        viewMenu->Append(ID_CHECK_CELLS, "&Check cells...", "Check every cell of a folder or an archive");

        auto* helpMenu = new wxMenu(wxEmptyString, wxMENU_TEAROFF);
        helpMenu->Append(ID_ABOUT, "About\tF1", "About Harlune");

        auto* menuBar = new wxMenuBar();
        menuBar->Append(fileMenu, "&File");
        menuBar->Append(viewMenu, "&View");
        menuBar->Append(helpMenu, "&Help");
        return menuBar;
    }

}  // namespace

MainFrame::MainFrame(const wxString& title, const wxPoint& pos, const wxSize& size, long style) {
    Create(nullptr, wxID_ANY, title, pos, size, style, "frame");
    // Centred at the initial size; the fit below keeps the top-left corner.
    Centre(wxBOTH);
    // Built in, so the window has its icon wherever the program starts from
    // and no missing icon file can raise an error box.
    SetIcon(wxIcon(harlune_48_xpm));
    SetMenuBar(createMenuBar());
    CreateStatusBar(1, wxST_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0, "status_line");

    // mainPanel takes its size from the column it holds (below): a size
    // given here would become its minimum and stretch the client area past
    // the column's.
    mainPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Main");
    loadPanel = new LoadPanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Load");
    savePanel = new SavePanel(mainPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Save");
    auto* quitButton = new wxButton(mainPanel, ID_QUIT_BUTTON, "Quit", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* convertButton =
        new wxButton(mainPanel, ID_CONVERT_BUTTON, "Convert", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);

    harlune_ui::padExactFitButton(quitButton);
    harlune_ui::padExactFitButton(convertButton);

    // Convert ends where the panels end, however wide the theme draws the
    // two buttons.
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(quitButton, 0, wxALL, 0);
    buttonRow->AddStretchSpacer();
    buttonRow->Add(convertButton, 0, wxALL, 0);
    Connect(ID_QUIT_BUTTON, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(MainFrame::OnQuit), nullptr, this);
    Connect(ID_CONVERT_BUTTON, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(MainFrame::OnConvert), nullptr,
            this);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(loadPanel, 0, wxALL, 12);
    column->Add(savePanel, 0, wxALL, 12);
    column->Add(buttonRow, 0, wxEXPAND | wxALL, 12);
    // A sizer may only place children of the window it is set on, so the
    // column goes on mainPanel, and the frame fits around mainPanel alone:
    // the client area still takes the column's minimum size.
    mainPanel->SetSizer(column);
    auto* clientArea = new wxBoxSizer(wxVERTICAL);
    clientArea->Add(mainPanel, 1, wxEXPAND);
    SetSizerAndFit(clientArea);

    // GTK hands a drop to the innermost drop site under the pointer, and
    // a text field is one of its own: each field gets the window's.
    const auto take = [this](const wxArrayString& paths) { takeDroppedPaths(paths); };
    SetDropTarget(new harlune_ui::FileDrop(take));
    for (wxWindow* panel : {static_cast<wxWindow*>(loadPanel), static_cast<wxWindow*>(savePanel)}) {
        panel->FindWindow(ID_SAVE)->SetDropTarget(new harlune_ui::FileDrop(take));
    }
    savePanel->FindWindow(ID_SAVE)->Bind(wxEVT_SET_FOCUS, &MainFrame::OnOutputFocus, this);
}

void MainFrame::LoadCell(const wxString& path) {
    wxFileName name(path);
    name.MakeAbsolute();
    loadPanel->SetLoadTextCtrlValue(name.GetFullPath());
    suggestOutput();
}

void MainFrame::OnInputChosen(wxCommandEvent&) { suggestOutput(); }

bool MainFrame::suggestOutput() {
    const wxString output = savePanel->GetSaveTextCtrlValue();
    if (!output.empty() && output != lastSuggestion) return false;
    lastSuggestion = harlune_ui::suggestedOutput(loadPanel->GetLoadTextCtrlValue());
    if (lastSuggestion == output) return false;
    savePanel->SetSaveTextCtrlValue(lastSuggestion);
    return true;
}

// As a file dialog selects the name it suggests, the Convert field selects
// the suggestion it still holds, so that typing replaces it instead of
// adding to it. GTK selects a field's text when Tab brings the focus, but a
// click leaves the caret where it lands; so the selection waits until the
// click has been handled, and a selection the user dragged is kept.
void MainFrame::OnOutputFocus(wxFocusEvent& event) {
    event.Skip();
    CallAfter([this] {
        auto* field = wxDynamicCast(savePanel->FindWindow(ID_SAVE), wxTextCtrl);
        long from = 0;
        long to = 0;
        field->GetSelection(&from, &to);
        if (field->HasFocus() && from == to && !lastSuggestion.empty() && field->GetValue() == lastSuggestion) {
            field->SelectAll();
        }
    });
}

void MainFrame::takeDroppedPaths(const wxArrayString& paths) {
    // One cell or one folder at a time: the first of several is the one taken.
    if (wxFileName::DirExists(paths[0])) {
        ConvertFolder(paths[0]);
    } else {
        LoadCell(paths[0]);
    }
}

void MainFrame::OnQuit(wxCommandEvent&) { Close(true); }

// GTK lets a text field take Return before the menu accelerators see it, so
// the "Return" item alone would never fire while the caret is in a path
// field. Catching the key here, before the field, sends it the accelerator's
// way. Return in the Load field that changes the suggested output only
// suggests it: nothing is written to a name the user has not seen.
void MainFrame::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_RETURN || event.GetModifiers() != wxMOD_NONE) {
        event.Skip();
        return;
    }
    const wxWindow* focus = FindFocus();
    if (focus && focus->GetParent() == loadPanel && suggestOutput()) {
        // Once this key is handled, so that it reaches no other control.
        CallAfter([this] { savePanel->FindWindow(ID_SAVE)->SetFocus(); });
        return;
    }
    wxCommandEvent convert(wxEVT_MENU, ID_CONVERT);
    convert.SetEventObject(this);
    ProcessWindowEvent(convert);
}
