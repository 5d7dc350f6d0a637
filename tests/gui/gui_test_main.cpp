// One wx application for the whole GUI test run, initialised once, with wx
// asserts, log messages and unexpected dialogs turned into test failures:
// in a headless run any of them would otherwise open a box and hang.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include "modal_testing.h"

namespace {

class TestApp : public wxApp {
public:
    // wxApp::OnInit would parse the command line and reject --gtest_* flags.
    bool OnInit() override { return true; }
};

// Whatever the program would show in a log box is a fault: the window
// reports each outcome in one box of its own.
class FailingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
        if (level <= wxLOG_Message) ADD_FAILURE() << "log box: " << text.utf8_string();
    }
};

void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assert " << condition.utf8_string() << " in " << function.utf8_string() << ": "
        << message.utf8_string();
}

NoDialogOutsideExpectations* noDialogOutsideExpectations = nullptr;

}  // namespace

ShowDialogsForReal::ShowDialogsForReal() { noDialogOutsideExpectations->Unregister(); }
ShowDialogsForReal::~ShowDialogsForReal() { noDialogOutsideExpectations->Register(); }

int NoDialogOutsideExpectations::Enter(wxDialog* dialog) {
    ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle().utf8_string() << "\"";
    return wxID_CANCEL;
}

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnAssert);
    if (!wxEntryStart(argc, argv)) return 2;
    if (!wxTheApp->CallOnInit()) return 2;
    delete wxLog::SetActiveTarget(new FailingLog);
    NoDialogOutsideExpectations noDialog;
    noDialog.Register();
    noDialogOutsideExpectations = &noDialog;

    const int status = RUN_ALL_TESTS();

    noDialog.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
