// Every way to give a command reaches its own handler, known by the dialog
// that handler opens: the browse actions by their dialog's title, Convert
// by its first message (both fields are empty), the folder conversion by
// its dialog,
// About by its box; the quit routes by the window going away.
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

#include "dialog_answers.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

// "%" stands for the working folder, where a dialog opens when its field
// is empty and no folder has been used before. A panel's "..." and its
// File menu item open the same dialog.
const char* const kLoadDialog = "open \"Load DTED File\" in \"%\"";
const char* const kSaveDialog = "save \"Save DTED File\" in \"%\"";
const char* const kConvert = "\"ERROR!\" OK error: No input file named";
const char* const kConvertFolder = "dialog \"Convert folder\"";
const char* const kAbout = "about \"About Harlune\"";
const char* const kQuits = "";

// Keys pressed for real, through the display server, with the caret in
// `field`.
void typeInto(wxTextCtrl* field, const std::function<void(wxUIActionSimulator&)>& keys) {
    field->SetFocus();
    ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == field; }));
    wxUIActionSimulator simulator;
    keys(simulator);
}

void pressReturn(wxUIActionSimulator& keys) { keys.Char(WXK_RETURN); }

struct RouteCase {
    const char* name;
    std::function<void(WindowTest&)> trigger;
    const char* reaches;  // the dialog the handler opens, or kQuits
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class Route : public WindowTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Route, ReachesItsHandler) {
    const RouteCase& c = GetParam();
    DialogLog seen;
    if (c.reaches == kQuits) {
        answering([&] { c.trigger(*this); });
        EXPECT_TRUE(frameIsGone()) << "the window is still there";
        return;
    }
    answering(
        [&] {
            c.trigger(*this);
            waitUntil([&] { return !seen.empty(); });
        },
        AnswerDialog(&seen, wxID_CANCEL));
    std::string reaches = c.reaches;
    if (const auto folder = reaches.find('%'); folder != std::string::npos) {
        reaches.replace(folder, 1, wxGetCwd().utf8_string());
    }
    EXPECT_EQ(seen, DialogLog{reaches});
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Route,
    ::testing::Values(
        RouteCase{"MenuLoad", [](WindowTest& t) { t.chooseMenu(ID_LOAD); }, kLoadDialog},
        RouteCase{"MenuNameOutputCell", [](WindowTest& t) { t.chooseMenu(ID_SAVE); }, kSaveDialog},
        RouteCase{"MenuConvert", [](WindowTest& t) { t.chooseMenu(ID_CONVERT); }, kConvert},
        RouteCase{"ConvertButtonIdAsMenu", [](WindowTest& t) { t.chooseMenu(ID_CONVERT_BUTTON); }, kConvert},
        RouteCase{"MenuAbout", [](WindowTest& t) { t.chooseMenu(ID_ABOUT); }, kAbout},
        RouteCase{"MenuConvertFolder", [](WindowTest& t) { t.chooseMenu(ID_CONVERT_FOLDER); }, kConvertFolder},
        RouteCase{"ConvertButton", [](WindowTest& t) { t.click(t.convertButton()); }, kConvert},
        RouteCase{"LoadBrowseButton", [](WindowTest& t) { t.click(t.loadBrowseButton()); }, kLoadDialog},
        RouteCase{"SaveBrowseButton", [](WindowTest& t) { t.click(t.saveBrowseButton()); }, kSaveDialog},
        RouteCase{"ReturnInLoadField", [](WindowTest& t) { typeInto(t.loadField(), pressReturn); }, kConvert},
        RouteCase{"ReturnInSaveField", [](WindowTest& t) { typeInto(t.saveField(), pressReturn); }, kConvert},
        RouteCase{"MenuExit", [](WindowTest& t) { t.chooseMenu(ID_QUIT); }, kQuits},
        RouteCase{"QuitButtonIdAsMenu", [](WindowTest& t) { t.chooseMenu(ID_QUIT_BUTTON); }, kQuits},
        RouteCase{"QuitButton", [](WindowTest& t) { t.click(t.quitButton()); }, kQuits},
        RouteCase{"CtrlO",
                  [](WindowTest& t) {
                      typeInto(t.loadField(), [](wxUIActionSimulator& keys) { keys.Char('o', wxMOD_CONTROL); });
                  },
                  kLoadDialog},
        RouteCase{"CtrlS",
                  [](WindowTest& t) {
                      typeInto(t.loadField(), [](wxUIActionSimulator& keys) { keys.Char('s', wxMOD_CONTROL); });
                  },
                  kSaveDialog},
        RouteCase{"CtrlQ",
                  [](WindowTest& t) {
                      typeInto(t.loadField(), [](wxUIActionSimulator& keys) { keys.Char('q', wxMOD_CONTROL); });
                  },
                  kQuits},
        // What the close box asks for: a close that a handler could veto.
        RouteCase{"CloseBox", [](WindowTest& t) { t.frame()->Close(); }, kQuits}),
    [](const auto& info) { return std::string(info.param.name); });

using Typing = WindowTest;

TEST_F(Typing, InAPathFieldRunsNothing) {
    for (wxTextCtrl* field : {loadField(), saveField()}) {
        answering([&] {
            typeInto(field, [](wxUIActionSimulator& keys) { keys.Text("n45.dt1"); });
            EXPECT_TRUE(waitUntil([&] { return field->GetValue() == "n45.dt1"; }));
        });
    }
}

}  // namespace
