// Paths travel between the window's wide strings and the core's byte
// strings in the file-name encoding, so that a name typed in the window
// reaches the same file the command line would open.
#pragma once

#include <string>

#include <wx/string.h>

namespace harlune_ui {

// The bytes of a typed path as the file system spells them.
std::string pathBytes(const wxString& path);

// A core message, which may hold path bytes, as the window shows it.
wxString shownText(const std::string& bytes);

}  // namespace harlune_ui
