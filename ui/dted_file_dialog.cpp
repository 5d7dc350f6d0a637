#include "dted_file_dialog.h"

#include <wx/filedlg.h>

namespace harlune_ui {

std::optional<wxString> chooseDtedFile(wxWindow* parent, const wxString& title, const wxString& defaultDir,
                                       long style) {
    wxFileDialog dialog(parent, title, defaultDir, wxEmptyString, kDtedWildcard, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetPath();
}

}  // namespace harlune_ui
