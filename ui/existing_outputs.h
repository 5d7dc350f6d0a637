// Outputs a batch would meet already there: found by the same search and
// naming the batch itself uses, or from the list the batch gives, and the
// one question the window asks about them.
#pragma once

#include <string>
#include <vector>

#include "ui/folder_choice_dialog.h"

class wxWindow;

namespace harlune_ui {

struct ExistingOutputs {
    int cells = 0;     // cells the run would convert
    int existing = 0;  // of them, those whose output is already there
};

ExistingOutputs findExistingOutputs(const FolderRequest& request);
ExistingOutputs countExistingOutputs(const std::vector<std::string>& outputs);

enum class ExistingChoice { Replace, Leave, Cancel };

// Asked once for the whole run: replace them, leave them, or stop here.
// Leaving them is the default, so Return and Escape replace nothing.
ExistingChoice askAboutExistingOutputs(wxWindow* parent, const wxString& title, const wxString& question);

}  // namespace harlune_ui
