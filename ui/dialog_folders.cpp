/*
 * Picks the folder a file dialog opens in and keeps the last chosen one in the shared wxConfig,
 * where startFolder reads it back.
 */
#include "ui/dialog_folders.h"

#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/filename.h>

namespace harlune_ui {

namespace {

const char* const kLastFolderKey = "/Dialogs/LastFolder";

}  // namespace

wxString startFolder(const wxString& fieldPath) {
    if (!fieldPath.empty()) {
        wxFileName name(fieldPath);
        name.MakeAbsolute();
        // Tests only the folder part, so the file itself need not exist yet.
        if (name.DirExists()) return name.GetPath();
    }
    wxString remembered;
    // A remembered folder that has since gone falls through to the working directory.
    if (wxConfigBase::Get()->Read(kLastFolderKey, &remembered) && wxDirExists(remembered)) return remembered;
    return wxGetCwd();
}

void rememberFileFolder(const wxString& chosenFile) { rememberFolder(wxFileName(chosenFile).GetPath()); }

void rememberFolder(const wxString& chosenFolder) {
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kLastFolderKey, chosenFolder);
    // Written now: the program may end by a signal rather than by Exit.
    config->Flush();
}

}  // namespace harlune_ui
