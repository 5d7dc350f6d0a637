// Names the window makes up for the user: the output it suggests for a
// loaded cell, and the extension a save dialog adds to a bare name.
#pragma once

#include <wx/string.h>

#include <optional>

namespace harlune_ui {

// 0, 1 or 2 for a name that ends in .dt0, .dt1 or .dt2, in any case.
std::optional<int> levelOfCellName(const wxString& path);

// The input's folder and name with the level digit changed to 2, or ""
// when the input has no cell name or is a Level 2 cell already (the
// suggestion would be the input itself).
wxString suggestedOutput(const wxString& input);

// `path` itself when it ends in a cell extension, else with ".dtN" added.
wxString withCellExtension(const wxString& path, int level);

}  // namespace harlune_ui
