// Where the window keeps what it remembers (the folders last used, the
// folder conversion's choices): $XDG_CONFIG_HOME/harlune/harlune.conf,
// ~/.config/harlune/harlune.conf by default. Earlier versions kept it in
// ~/.harlune, which is moved there the first time.
#pragma once

#include <wx/string.h>

class wxConfigBase;

namespace harlune_ui {

wxString settingsFilePath();
wxString oldSettingsFilePath();

// Moves `oldPath` to `newPath`, creating its folder, unless `newPath` is
// there already or `oldPath` is not; false when a move was due and failed.
bool moveOldSettings(const wxString& oldPath, const wxString& newPath);

// The settings, from their file, after moving an old one into place.
wxConfigBase* openSettings();

}  // namespace harlune_ui
