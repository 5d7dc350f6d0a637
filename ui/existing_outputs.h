// Outputs a folder conversion would meet already there, found by the same
// search and naming the batch itself uses.
#pragma once

#include "folder_choice_dialog.h"

namespace harlune_ui {

struct ExistingOutputs {
    int cells = 0;     // cells the run would convert
    int existing = 0;  // of them, those whose output is already there
};

ExistingOutputs findExistingOutputs(const FolderRequest& request);

}  // namespace harlune_ui
