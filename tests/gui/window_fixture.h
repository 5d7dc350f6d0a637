// Each test gets the main window fresh, built and shown as the program
// builds and shows it, and reaches its parts by the names and ids a user's
// tools would see.
#pragma once

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>

#include "ui/main_frame.h"

class wxButton;
class wxTextCtrl;

// Runs the event loop until `done` holds or `limit` passes; says whether it
// held. Simulated input arrives asynchronously, so tests poll for its effect.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

class WindowTest : public ::testing::Test {
public:
    MainFrame* frame() const { return frame_.get(); }
    wxWindow* panel(const char* name) const;
    wxTextCtrl* loadField() const;
    wxTextCtrl* saveField() const;
    wxButton* loadBrowseButton() const;
    wxButton* saveBrowseButton() const;
    wxButton* quitButton() const;
    wxButton* convertButton() const;

    // A click as the button itself reports it, travelling up to whoever
    // handles it.
    static void click(wxButton* button);
    // A menu selection or its accelerator, as the frame receives it.
    void chooseMenu(int id);
    // True once the frame has been destroyed, within the polling limit.
    bool frameIsGone();

protected:
    void SetUp() override;
    void TearDown() override;

private:
    wxWeakRef<MainFrame> frame_;
};
