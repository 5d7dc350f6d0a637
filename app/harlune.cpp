#include "app/harlune.h"

#include <wx/config.h>

#include <cstdio>

#include "app/start_arguments.h"
#include "files/write_signals.h"
#include "ui/main_frame.h"
#include "ui/settings_file.h"

wxIMPLEMENT_APP_NO_MAIN(harlune);

namespace {

// Read by main before the toolkit takes the arguments over.
StartRequest startRequest;

}  // namespace

bool harlune::OnInit() {
    delete wxConfigBase::Set(harlune_ui::openSettings());
    auto* frame = new MainFrame("Harlune", wxDefaultPosition, wxDefaultSize, kMainFrameStyle);
    if (!startRequest.cell.empty()) frame->LoadCell(wxString(startRequest.cell.c_str(), *wxConvFileName));
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}

// --help and --version are answered before the toolkit starts: they need
// no display, and the toolkit's own parser would answer in a box.
int main(int argc, char** argv) {
    startRequest = parseStartArguments(argc, argv);
    switch (startRequest.form) {
        case StartForm::Help:
            std::fputs(startUsageText(), stdout);
            return 0;
        case StartForm::Version:
            std::puts("harlune " HARLUNE_VERSION);
            return 0;
        case StartForm::UsageError:
            std::fprintf(stderr, "harlune: %s\nTry 'harlune --help'.\n", startRequest.error.c_str());
            return 2;
        case StartForm::Window:
            break;
    }
    // A file-size limit must fail a write, which is reported and cleaned up,
    // not kill the window with a temporary file left behind; a closed pipe
    // to a folder run's child is likewise an error to report, not a death.
    files::ignoreSignalsThatKillWrites();
    return wxEntry(argc, argv);
}
