/*
 * Builds and shows a real main frame for each test and takes it down again, running the event loop
 * by hand in between. SetUp installs an empty configuration before it builds the frame, so
 * whatever the frame reads comes from there. Tests then find controls by panel name and id and
 * send them events, whose handlers run before the sending call returns. The weak reference
 * `frame_` turns null when the frame is deleted; waitUntil polls for that and for other effects
 * that arrive later.
 */
#include "window_fixture.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>

#include <thread>

#include "ui/ids.h"

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // wxYield handles the events already queued, and ProcessIdle does the idle-time work,
        // which includes deleting windows on which Destroy was called. Without the second call a
        // wait for the frame to go could run into its limit.
        wxYield();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void WindowTest::SetUp() {
    // A fresh configuration in memory: nothing remembered from the user's
    // own runs or from an earlier test.
    wxStringInputStream nothing(wxEmptyString);
    // Set hands back the configuration that was in use, which then belongs to the caller, so it is
    // deleted here.
    delete wxConfigBase::Set(new wxFileConfig(nothing));
    frame_ = new MainFrame("Harlune", wxDefaultPosition, wxDefaultSize, kMainFrameStyle);
    frame_->Show(true);
    ASSERT_TRUE(waitUntil([this] { return frame_->IsShownOnScreen(); }));
}

void WindowTest::TearDown() {
    // A test that quits the program has already lost its frame, and the weak reference is then
    // null. Destroy merely schedules the deletion of a frame; the wait on the next line carries it
    // out.
    if (frame_) frame_->Destroy();
    EXPECT_TRUE(frameIsGone());
    // One more pass sends the window's removal to the display server, which
    // would otherwise still show it to the next test.
    wxYield();
}

wxWindow* WindowTest::panel(const char* name) const { return wxWindow::FindWindowByName(name, frame_.get()); }

// Both panels give their parts the same ids, ID_SAVE for the field and ID_LOAD for the browse
// button, so the search has to start at the panel and not at the frame. The panel must exist; a
// control of another type comes back as null.
wxTextCtrl* WindowTest::loadField() const { return wxDynamicCast(panel("Load")->FindWindow(ID_SAVE), wxTextCtrl); }
wxTextCtrl* WindowTest::saveField() const { return wxDynamicCast(panel("Save")->FindWindow(ID_SAVE), wxTextCtrl); }
wxButton* WindowTest::loadBrowseButton() const { return wxDynamicCast(panel("Load")->FindWindow(ID_LOAD), wxButton); }
wxButton* WindowTest::saveBrowseButton() const { return wxDynamicCast(panel("Save")->FindWindow(ID_LOAD), wxButton); }
wxButton* WindowTest::quitButton() const { return wxDynamicCast(frame_->FindWindow(ID_QUIT_BUTTON), wxButton); }
wxButton* WindowTest::convertButton() const { return wxDynamicCast(frame_->FindWindow(ID_CONVERT_BUTTON), wxButton); }

void WindowTest::click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void WindowTest::chooseMenu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_.get());
    frame_->ProcessWindowEvent(event);
}

bool WindowTest::frameIsGone() {
    return waitUntil([this] { return !frame_; });
}
