// A batch while it runs: harlune-convert or harlune-make as a child
// process, whose progress lines this dialog shows (cells done, failures,
// time left and spent, the cell in hand). It leaves the window free to use;
// Cancel stops the child and waits until it has cleaned up.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/batch_tally.h"

class wxButton;
class wxGauge;
class wxProcess;
class wxProcessEvent;
class wxStaticText;

namespace harlune_ui {

inline const char* const kFolderProgressName = "folder_progress";

// What the child is and how the dialogs speak of its run.
struct BatchRun {
    wxString title;    // of the progress and summary dialogs
    wxString heading;  // the progress dialog's first line: "Converting /data/e010"
    wxString program;
    std::vector<std::string> arguments;  // after the program's own name
    wxString destination;                // where the outputs go
    wxString doneWord;                   // "Converted", "Made"
    wxString notRun;                     // "The folder could not be converted."
};

struct FolderOutcome {
    BatchRun run;
    BatchTally tally;
    bool cancelled = false;
    int exitCode = 0;
    std::string errorOutput;  // what the engine said on stderr
};

class FolderProgressDialog : public wxDialog {
public:
    using Finished = std::function<void(const FolderOutcome&)>;

    FolderProgressDialog(wxWindow* parent, const BatchRun& run, Finished finished);
    ~FolderProgressDialog() override;

    // Starts the child; false, with the reason, when it cannot be started.
    bool start(wxString* error);
    void cancel();

private:
    void OnTimer(wxTimerEvent& event);
    void OnEnd(wxProcessEvent& event);
    void drainOutput();
    void showProgress();

    FolderOutcome outcome;
    Finished finished;
    std::unique_ptr<wxProcess> process;
    long pid = 0;
    std::string pendingLine;
    std::chrono::steady_clock::time_point startTime;
    wxTimer timer;

    wxStaticText* doneText;
    wxStaticText* failuresText;
    wxStaticText* timeLeftText;
    wxStaticText* elapsedText;
    wxStaticText* currentText;
    wxGauge* gauge;
    wxButton* cancelButton;
};

}  // namespace harlune_ui
