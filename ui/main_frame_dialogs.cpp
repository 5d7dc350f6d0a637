// The File menu's browse actions and the About box.
#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/generic/aboutdlgg.h>

#include "ui/dted_file_dialog.h"
#include "ui/load_panel.h"
#include "ui/main_frame.h"
#include "ui/save_panel.h"

void MainFrame::OnLoad(wxCommandEvent&) {
    if (const auto path = harlune_ui::chooseDtedFile(this, harlune_ui::kLoadDialogTitle,
                                                     loadPanel->GetLoadTextCtrlValue(), wxFD_OPEN)) {
        loadPanel->SetLoadTextCtrlValue(*path);
        suggestOutput();
    }
}

void MainFrame::OnSave(wxCommandEvent&) {
    if (const auto path = harlune_ui::chooseDtedFile(this, harlune_ui::kSaveDialogTitle,
                                                     savePanel->GetSaveTextCtrlValue(), wxFD_SAVE)) {
        savePanel->SetSaveTextCtrlValue(*path);
    }
}

void MainFrame::OnAbout(wxCommandEvent&) {
    wxAboutDialogInfo info;
    info.SetName("Harlune");
    info.SetVersion(HARLUNE_VERSION);
    info.SetDescription(
        "Harlune converts DTED elevation cells between Levels 0, 1 and 2, makes them from other elevation models, "
        "checks deliveries of them and shows what they hold.");
    info.SetCopyright("Copyright (c) 2026 The Harlune developers");
    // GTK's native About box (wxAboutBox) does not block; the generic dialog
    // shown modally does.
    wxGenericAboutDialog dialog(info, this);
    dialog.ShowModal();
}
