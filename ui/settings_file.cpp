#include "ui/settings_file.h"

#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace harlune_ui {

wxString settingsFilePath() {
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxIsAbsolutePath(base)) base = wxGetHomeDir() + "/.config";
    return base + "/harlune/harlune.conf";
}

wxString oldSettingsFilePath() { return wxGetHomeDir() + "/.harlune"; }

bool moveOldSettings(const wxString& oldPath, const wxString& newPath) {
    if (wxFileExists(newPath) || !wxFileExists(oldPath)) return true;
    // A failure here is no error to show: the old file is read where it is.
    const wxLogNull quiet;
    // The settings may name the user's folders: for the user's eyes only.
    if (!wxFileName::Mkdir(wxFileName(newPath).GetPath(), 0700, wxPATH_MKDIR_FULL)) return false;
    return wxRenameFile(oldPath, newPath, false);
}

wxConfigBase* openSettings() {
    const wxString path = settingsFilePath();
    // Failing that, the old file is read where it is.
    const wxString file = moveOldSettings(oldSettingsFilePath(), path) ? path : oldSettingsFilePath();
    // Made now, so that the settings can be written there later.
    const wxLogNull quiet;
    wxFileName::Mkdir(wxFileName(file).GetPath(), 0700, wxPATH_MKDIR_FULL);
    return new wxFileConfig(wxEmptyString, wxEmptyString, file, wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

}  // namespace harlune_ui
