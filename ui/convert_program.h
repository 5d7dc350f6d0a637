// Where the window finds harlune-convert, which converts whole folders for
// it, harlune-make, which makes cells from elevation models, and
// harlune-check, which checks them: never through PATH, which could name
// some other program.
#pragma once

#include <wx/string.h>

namespace harlune_ui {

// Beside the running program (the installed layout), else where this
// build put it.
wxString convertProgramPath();
// The same for harlune-check and harlune-make; empty when neither place has
// it (the Windows build has neither; a build without GDAL has no
// harlune-make).
wxString checkProgramPath();
wxString makeProgramPath();

// `name` beside `executable` when it can be run there, else `built` when it
// can, else empty.
wxString programBeside(const wxString& executable, const wxString& name, const wxString& built);

}  // namespace harlune_ui
