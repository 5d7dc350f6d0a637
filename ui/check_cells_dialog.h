// View > Check cells...: harlune-check run beside the window on a folder or
// an archive (or a cell), whose report this dialog lists once it is done:
// errors first, then warnings, then the cells with nothing to report, each
// by its path inside what was checked, in a list that scrolls however long
// or wide it gets. The window stays
// usable meanwhile; closing the dialog stops the check.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "ui/check_rows.h"

class wxButton;
class wxListCtrl;
class wxProcess;
class wxProcessEvent;
class wxStaticText;

namespace harlune_ui {

inline const char* const kCheckCellsName = "check_cells";
inline const char* const kCheckCellsTitle = "Check cells";

class CheckCellsDialog : public wxDialog {
public:
    CheckCellsDialog(wxWindow* parent, const wxString& path);
    ~CheckCellsDialog() override;

    // Starts the check; false, with the reason, when it cannot be started.
    bool start(wxString* error);

    bool finished() const { return done; }
    const wxString& headline() const { return headlineText; }
    // The report as "Copy report" puts it on the clipboard.
    const wxString& reportText() const { return listText; }
    const wxListCtrl* list() const { return rows; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnEnd(wxProcessEvent& event);
    void drainOutput();
    void showReport(int exitCode);
    int fitColumns();

    wxString path;
    std::unique_ptr<wxProcess> process;
    long pid = 0;
    bool done = false;
    std::string output;
    std::string errorOutput;
    wxTimer timer;
    wxString headlineText;
    wxString listText;

    wxStaticText* headlineLabel;
    wxListCtrl* rows;
    wxButton* copyButton;
};

}  // namespace harlune_ui
