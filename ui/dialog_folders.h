// Where a file or folder dialog opens: in the folder of the path the user
// already has in the field, else in the folder last used, remembered
// across runs in the toolkit's per-user configuration.
#pragma once

#include <wx/string.h>

namespace harlune_ui {

// The folder of `fieldPath` when it names an existing folder's entry, else
// the folder last remembered, else the working folder.
wxString startFolder(const wxString& fieldPath);

// Remembers the folder of a chosen file, or a chosen folder itself.
void rememberFileFolder(const wxString& chosenFile);
void rememberFolder(const wxString& chosenFolder);

}  // namespace harlune_ui
