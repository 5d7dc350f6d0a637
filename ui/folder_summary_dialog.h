// The end of a batch (a folder converted, cells made): what was done, then
// every failure with its path and reason, in a list that scrolls however
// long it gets.
#pragma once

#include <wx/dialog.h>

#include "ui/folder_progress_dialog.h"

namespace harlune_ui {

// "Converted 3 of 4 cells into OUT/IN; 1 failed.", or why the run ended early.
wxString folderHeadline(const FolderOutcome& outcome);
// One entry per failure, by path: the path, then the message, in the
// window's words, and its detail.
wxString folderFailureList(const FolderOutcome& outcome);

void copyToClipboard(const wxString& text);

class FolderSummaryDialog : public wxDialog {
public:
    FolderSummaryDialog(wxWindow* parent, const FolderOutcome& outcome);

    const wxString& headline() const { return headlineText; }
    const wxString& failureList() const { return listText; }

private:
    wxString headlineText;
    wxString listText;
};

}  // namespace harlune_ui
