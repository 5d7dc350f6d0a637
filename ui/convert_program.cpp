#include "ui/convert_program.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace harlune_ui {

wxString programBeside(const wxString& executable, const wxString& name, const wxString& built) {
    wxFileName beside(executable);
    // Named as the window's own program is, ".exe" and all on Windows.
    beside.SetName(name);
    if (beside.IsFileExecutable()) return beside.GetFullPath();
    if (!built.empty() && wxFileName::IsFileExecutable(built)) return built;
    return wxEmptyString;
}

// The built path even when it cannot be run, so that the failure to start
// it names the program the window looked for.
wxString convertProgramPath() {
    const wxString found =
        programBeside(wxStandardPaths::Get().GetExecutablePath(), "harlune-convert", HARLUNE_CONVERT_BUILT);
    return found.empty() ? wxString(HARLUNE_CONVERT_BUILT) : found;
}

wxString checkProgramPath() {
    return programBeside(wxStandardPaths::Get().GetExecutablePath(), "harlune-check", HARLUNE_CHECK_BUILT);
}

wxString makeProgramPath() {
    return programBeside(wxStandardPaths::Get().GetExecutablePath(), "harlune-make", HARLUNE_MAKE_BUILT);
}

}  // namespace harlune_ui
