// Where the window finds harlune-convert, which converts whole folders for
// it, and harlune-check, which checks them: never through PATH, which could
// name some other program.
#pragma once

#include <wx/string.h>

namespace harlune_ui {

// Beside the running program (the installed layout), else where this
// build put it.
wxString convertProgramPath();
wxString checkProgramPath();

}  // namespace harlune_ui
