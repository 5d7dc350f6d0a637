// The File menu's browse actions and the About box.
#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/stattext.h>

#include "ui/dted_file_dialog.h"
#include "ui/load_panel.h"
#include "ui/main_frame.h"
#include "ui/save_panel.h"

namespace {

const char* const kDescription =
    "Harlune converts DTED elevation cells between Levels 0, 1 and 2, makes them from other elevation models, "
    "checks deliveries of them and shows what they hold.";

// The generic box sets each text on one line as long as the text: the
// description is wrapped to the width of a short paragraph instead.
class AboutDialog : public wxGenericAboutDialog {
public:
    AboutDialog(const wxAboutDialogInfo& info, wxWindow* parent) { Create(info, parent); }

protected:
    void DoAddCustomControls() override {
        for (wxWindow* child : GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (text && text->GetLabel() == kDescription) text->Wrap(kDescriptionWidth * GetCharWidth());
        }
    }

private:
    static constexpr int kDescriptionWidth = 48;  // in average characters
};

}  // namespace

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
    info.SetDescription(kDescription);
    info.SetCopyright("Copyright (c) 2026 The Harlune developers");
    // GTK's native About box (wxAboutBox) does not block; the generic dialog
    // shown modally does.
    AboutDialog dialog(info, this);
    dialog.ShowModal();
}
