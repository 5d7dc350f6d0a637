#include "convert_program.h"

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

namespace {

// The built path even when it cannot be run, so that the failure to start
// it names the program the window looked for.
wxString besideOrBuilt(const wxString& name, const wxString& built) {
    const wxString found = programBeside(wxStandardPaths::Get().GetExecutablePath(), name, built);
    return found.empty() ? built : found;
}

}  // namespace

wxString convertProgramPath() { return besideOrBuilt("harlune-convert", HARLUNE_CONVERT_BUILT); }

wxString checkProgramPath() { return besideOrBuilt("harlune-check", HARLUNE_CHECK_BUILT); }

wxString makeProgramPath() {
    return programBeside(wxStandardPaths::Get().GetExecutablePath(), "harlune-make", HARLUNE_MAKE_BUILT);
}

}  // namespace harlune_ui
