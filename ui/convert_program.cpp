#include "convert_program.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace harlune_ui {

wxString convertProgramPath() {
    wxFileName beside(wxStandardPaths::Get().GetExecutablePath());
    // Named as the window's own program is, ".exe" and all on Windows.
    beside.SetName("harlune-convert");
    if (beside.IsFileExecutable()) return beside.GetFullPath();
    return HARLUNE_CONVERT_BUILT;
}

}  // namespace harlune_ui
