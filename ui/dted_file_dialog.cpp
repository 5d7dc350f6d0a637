#include "ui/dted_file_dialog.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include <iterator>

#include "ui/cell_names.h"
#include "ui/dialog_folders.h"

namespace harlune_ui {

std::optional<wxString> chooseDtedFile(wxWindow* parent, const wxString& title, const wxString& fieldPath, long style) {
    // A save dialog starts with the field's name, to keep or to change.
    const wxString name = (style & wxFD_SAVE) ? wxFileName(fieldPath).GetFullName() : wxString();
    wxFileDialog dialog(parent, title, startFolder(fieldPath), name, kDtedWildcard, style);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxString path = dialog.GetPath();
    // Asked of save dialogs only: GTK drops an open dialog's filter when a
    // file it hides is chosen by name.
    if (style & wxFD_SAVE) {
        const int filter = dialog.GetFilterIndex();
        if (filter >= 0 && filter < static_cast<int>(std::size(kLevelOfFilter))) {
            path = withCellExtension(path, kLevelOfFilter[filter]);
        }
    }
    rememberFileFolder(path);
    return path;
}

}  // namespace harlune_ui
