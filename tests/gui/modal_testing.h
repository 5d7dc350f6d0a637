// wx's modal-dialog testing hook, made safe for a headless run: a dialog
// nobody expected fails the test and is cancelled instead of being shown
// (a shown dialog would wait for a click that never comes).
#pragma once

#include <gtest/gtest.h>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;

#include <wx/testing.h>

class FailingModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dialog) override {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

// Registered for the whole run, beneath every wxTEST_DIALOG: catches a
// dialog that comes up outside one.
class NoDialogOutsideExpectations : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

// While one lives, dialogs are shown for real, for the few tests that
// answer them as a user would; each such test ends the dialog itself.
class ShowDialogsForReal {
public:
    ShowDialogsForReal();
    ~ShowDialogsForReal();
    ShowDialogsForReal(const ShowDialogsForReal&) = delete;
    ShowDialogsForReal& operator=(const ShowDialogsForReal&) = delete;
};
