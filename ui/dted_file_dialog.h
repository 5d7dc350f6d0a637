// The file dialog through which every browse action picks a path. It only
// names a file: nothing is opened until Convert runs.
#pragma once

#include <optional>

#include <wx/string.h>

class wxWindow;

namespace harlune_ui {

inline const char* const kLoadDialogTitle = "Load DTED File";
inline const char* const kSaveDialogTitle = "Save DTED File";
inline const char* const kDtedWildcard =
    "All DTED files (*.DT?)|*.DT?|Level 0 (*.DT0)|*.DT0|Level 1 (*.DT1)|*.DT1|Level 2 (*.DT2)|*.DT2";

// The full path the user chose, or nothing when the dialog was cancelled
// or closed. `style` is wxFD_OPEN or wxFD_SAVE; an empty `defaultDir`
// leaves the starting folder to the dialog.
std::optional<wxString> chooseDtedFile(wxWindow* parent, const wxString& title, const wxString& defaultDir,
                                       long style);

}  // namespace harlune_ui
