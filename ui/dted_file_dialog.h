// The file dialog through which every browse action picks a path. It only
// names a file: nothing is opened until Convert runs.
#pragma once

#include <wx/string.h>

#include <optional>

class wxWindow;

namespace harlune_ui {

inline const char* const kLoadDialogTitle = "Load DTED File";
inline const char* const kSaveDialogTitle = "Save DTED File";
// GTK matches patterns case-sensitively, so each filter lists both the
// lower-case names most tools write and the upper-case ones of the standard.
inline const char* const kDtedWildcard =
    "All DTED files (*.dt?, *.DT?)|*.dt?;*.DT?|"
    "Level 0 (*.dt0, *.DT0)|*.dt0;*.DT0|"
    "Level 1 (*.dt1, *.DT1)|*.dt1;*.DT1|"
    "Level 2 (*.dt2, *.DT2)|*.dt2;*.DT2|"
    "All files (*)|*";

// The level whose extension a save dialog adds to a bare name, for each
// filter above in turn: the level a filter names, else Level 2.
inline constexpr int kLevelOfFilter[] = {2, 0, 1, 2, 2};

// The full path the user chose, or nothing when the dialog was cancelled
// or closed. `style` is wxFD_OPEN or wxFD_SAVE. The dialog opens in the
// folder of `fieldPath`, the field's current text, else where the last
// choice was made, a save dialog with the field's file name filled in; a name chosen in a save dialog without a cell
// extension gets the one of the chosen filter.
std::optional<wxString> chooseDtedFile(wxWindow* parent, const wxString& title, const wxString& fieldPath, long style);

}  // namespace harlune_ui
