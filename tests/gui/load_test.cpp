// Ways a cell gets into the Load field besides typing: a browse choice, a
// cell named at start-up and a file dropped on the window; each suggests
// an output when the Convert field is empty. A dropped folder opens the
// folder conversion instead.
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <tuple>

#include "dialog_answers.h"
#include "test_files.h"
#include "ui/folder_choice_dialog.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;

struct SuggestionCase {
    const char* name;
    const char* input;
    const char* outputBefore;
    const char* outputAfter;  // "%" is the test's folder
};

void PrintTo(const SuggestionCase& c, std::ostream* os) { *os << c.name; }

class Suggestion : public WindowTest, public ::testing::WithParamInterface<SuggestionCase> {
protected:
    std::string expected() const {
        std::string text = GetParam().outputAfter;
        if (const auto folder = text.find('%'); folder != std::string::npos) text.replace(folder, 1, dir.path());
        return text;
    }
    TempDir dir;
};

TEST_P(Suggestion, FollowsALoadedCellIntoAnEmptyConvertField) {
    const SuggestionCase& c = GetParam();
    writeFile(dir / c.input, {'c'});
    DialogLog seen;
    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"start-up", [&] { frame()->LoadCell(wxString::FromUTF8(dir / c.input)); }},
        {"Load button",
         [&] {
             answering([&] { click(loadBrowseButton()); }, AnswerDialog(&seen, wxString::FromUTF8(dir / c.input)));
         }},
        {"File > Load",
         [&] { answering([&] { chooseMenu(ID_LOAD); }, AnswerDialog(&seen, wxString::FromUTF8(dir / c.input))); }},
    };
    for (const auto& [how, load] : loads) {
        loadField()->Clear();
        saveField()->SetValue(c.outputBefore);
        load();
        EXPECT_EQ(loadField()->GetValue().utf8_string(), dir / c.input) << how;
        EXPECT_EQ(saveField()->GetValue().utf8_string(), expected()) << how;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, Suggestion,
                         ::testing::Values(SuggestionCase{"Level1", "n45.dt1", "", "%/n45.dt2"},
                                           SuggestionCase{"Level1UpperCase", "N45.DT1", "", "%/N45.DT2"},
                                           SuggestionCase{"Level0", "w122_n37.dt0", "", "%/w122_n37.dt2"},
                                           // The suggestion would be the input itself.
                                           SuggestionCase{"Level2", "n45.dt2", "", ""},
                                           SuggestionCase{"NotACellName", "notes.txt", "", ""},
                                           SuggestionCase{"OutputAlreadyNamed", "n45.dt1", "mine.dt2", "mine.dt2"}),
                         [](const auto& info) { return std::string(info.param.name); });

using FollowingSuggestion = WindowTest;

TEST_F(FollowingSuggestion, TracksTheNextCellUntilTheUserNamesTheOutput) {
    for (const auto& [load, typed, expected] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"/data/n45.dt1", nullptr, "/data/n45.dt2"},
             {"/data/n46.dt1", nullptr, "/data/n46.dt2"},
             {"/data/n47.dt2", nullptr, ""},
             {"/data/n48.dt1", "/out/mine.dt2", "/out/mine.dt2"},
         }) {
        if (typed) saveField()->SetValue(typed);
        frame()->LoadCell(load);
        EXPECT_EQ(saveField()->GetValue(), expected) << load;
    }
}

// A path typed into Load counts as chosen once the caret leaves the field,
// by Tab (or a click elsewhere) or by Return; that Return only suggests,
// and the next one converts.
class TypedInput : public WindowTest {
protected:
    void typeInput(const char* path) {
        loadField()->SetFocus();
        ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == loadField(); }));
        loadField()->SetValue(path);
    }
    wxUIActionSimulator keys;
};

TEST_F(TypedInput, LeavingTheFieldByTabSuggestsTheOutput) {
    typeInput("/data/n45.dt1");
    keys.Char(WXK_TAB);
    EXPECT_TRUE(waitUntil([&] { return saveField()->GetValue() == "/data/n45.dt2"; }));
}

TEST_F(TypedInput, ReturnFirstSuggestsTheOutputThenConverts) {
    typeInput("/data/n46.dt1");
    answering([&] {
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return saveField()->GetValue() == "/data/n46.dt2"; }));
        EXPECT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == saveField(); }));
    });
    DialogLog seen;
    answering(
        [&] {
            keys.Char(WXK_RETURN);
            waitUntil([&] { return !seen.empty(); });
        },
        AnswerDialog(&seen, wxID_OK));
    EXPECT_EQ(seen, DialogLog{"\"ERROR!\" OK error: Input file does not exist!\n/data/n46.dt1"});
}

// Clicked into while it still holds the suggestion, the Convert field
// selects it, so that what is typed replaces it; a name the user gave is
// not selected, and what is typed goes where the click put the caret.
struct ClickCase {
    const char* name;
    const char* ownName;  // typed into the field beforehand; none keeps the suggestion
    const char* afterTyping;
};

TEST_F(TypedInput, AClickIntoTheOutputSelectsOnlyTheSuggestion) {
    const ClickCase cases[] = {{"suggestion", nullptr, "a.dt2"}, {"own name", "/out/b.dt2", "/out/b.dt2a.dt2"}};
    for (const ClickCase& c : cases) {
        frame()->LoadCell("/data/n45.dt1");
        if (c.ownName) saveField()->SetValue(c.ownName);
        typeInput("/data/n45.dt1");
        // Past the end of the text, where a click leaves the caret.
        const wxRect field = saveField()->GetScreenRect();
        keys.MouseMove(wxPoint(field.GetRight() - field.height, field.y + field.height / 2));
        keys.MouseClick();
        ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == saveField(); })) << c.name;
        // Selecting waits for the click's end.
        waitUntil([] { return false; }, std::chrono::milliseconds(200));
        keys.Text("a.dt2");
        EXPECT_TRUE(waitUntil([&] { return saveField()->GetValue() == c.afterTyping; }))
            << c.name << ": " << saveField()->GetValue();
        saveField()->Clear();
    }
}

using StartCell = WindowTest;

TEST_F(StartCell, NamedRelativelyIsLoadedWithItsFullPath) {
    frame()->LoadCell("n45.dt1");
    EXPECT_EQ(loadField()->GetValue(), wxGetCwd() + "/n45.dt1");
    EXPECT_EQ(saveField()->GetValue(), wxGetCwd() + "/n45.dt2");
}

// What the folder conversion was opened with; the dialog is then cancelled.
class ReadFolderChoice : public wxExpectModalBase<harlune_ui::FolderChoiceDialog, ReadFolderChoice> {
public:
    explicit ReadFolderChoice(harlune_ui::FolderRequest* request) : request_(request) {}

protected:
    int OnInvoked(harlune_ui::FolderChoiceDialog* dialog) const override {
        *request_ = dialog->request();
        return wxID_CANCEL;
    }

private:
    harlune_ui::FolderRequest* request_;
};

class Drop : public WindowTest {
protected:
    // The drop sites a user can aim at: anywhere on the window, and either
    // field, which GTK would otherwise fill with the file's address.
    std::vector<wxFileDropTarget*> dropSites() {
        std::vector<wxFileDropTarget*> sites;
        for (wxWindow* window : {static_cast<wxWindow*>(frame()), static_cast<wxWindow*>(loadField()),
                                 static_cast<wxWindow*>(saveField())}) {
            sites.push_back(dynamic_cast<wxFileDropTarget*>(window->GetDropTarget()));
            EXPECT_NE(sites.back(), nullptr) << window->GetName();
        }
        return sites;
    }
    TempDir dir;
};

TEST_F(Drop, OfACellFillsTheLoadFieldAndTheSuggestion) {
    writeFile(dir / "n45.dt1", {'c'});
    for (wxFileDropTarget* site : dropSites()) {
        if (!site) continue;
        loadField()->Clear();
        saveField()->Clear();
        wxArrayString paths;
        paths.Add(wxString::FromUTF8(dir / "n45.dt1"));
        answering([&] { EXPECT_TRUE(site->OnDropFiles(0, 0, paths)); });
        EXPECT_EQ(loadField()->GetValue().utf8_string(), dir / "n45.dt1");
        EXPECT_EQ(saveField()->GetValue().utf8_string(), dir / "n45.dt2");
    }
}

TEST_F(Drop, OfAFolderOpensTheFolderConversionWithIt) {
    for (wxFileDropTarget* site : dropSites()) {
        if (!site) continue;
        harlune_ui::FolderRequest request;
        wxArrayString paths;
        paths.Add(wxString::FromUTF8(dir.path()));
        answering([&] { site->OnDropFiles(0, 0, paths); }, ReadFolderChoice(&request));
        EXPECT_EQ(request.inputFolder.utf8_string(), dir.path());
        EXPECT_EQ(request.outputFolder, "");
        EXPECT_EQ(request.level, 2);
        EXPECT_EQ(loadField()->GetValue(), "") << "the Load field is left alone";
    }
}

}  // namespace
