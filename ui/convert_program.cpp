#include "convert_program.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace harlune_ui {

namespace {

wxString besideOrBuilt(const wxString& name, const wxString& built) {
    wxFileName beside(wxStandardPaths::Get().GetExecutablePath());
    beside.SetFullName(name);
    if (beside.IsFileExecutable()) return beside.GetFullPath();
    return built;
}

}  // namespace

wxString convertProgramPath() { return besideOrBuilt("harlune-convert", HARLUNE_CONVERT_BUILT); }

wxString checkProgramPath() { return besideOrBuilt("harlune-check", HARLUNE_CHECK_BUILT); }

}  // namespace harlune_ui
