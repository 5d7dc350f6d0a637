// File > Convert folder...: harlune-convert runs beside the window, which
// stays usable; the summary names every failure; Cancel stops the run with
// no temporary file left behind and the finished outputs kept.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>

#include "cell_builder.h"
#include "dialog_answers.h"
#include "ui/folder_choice_dialog.h"
#include "ui/folder_progress_dialog.h"
#include "ui/folder_summary_dialog.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;
using harlune_ui::FolderRequest;

// Plays the user who fills in the folder dialog and accepts it. The request is held by value, so
// the caller's copy may change or go away before the dialog appears.
class ChooseFolders : public wxExpectModalBase<harlune_ui::FolderChoiceDialog, ChooseFolders> {
public:
    explicit ChooseFolders(FolderRequest request) : request_(std::move(request)) {}

protected:
    int OnInvoked(harlune_ui::FolderChoiceDialog* dialog) const override {
        dialog->setRequest(request_);
        return wxID_OK;
    }

private:
    FolderRequest request_;
};

struct Summary {
    std::string headline, failures;
    // Stays false until ReadSummary has run. Tests poll it because the menu command returns while
    // the conversion is still going on.
    bool shown = false;
};

// Copies the texts out while the dialog still exists and sets `shown` with them. It writes through
// a pointer, so the Summary has to outlive the action that shows the dialog.
class ReadSummary : public wxExpectModalBase<harlune_ui::FolderSummaryDialog, ReadSummary> {
public:
    explicit ReadSummary(Summary* summary) : summary_(summary) {}

protected:
    int OnInvoked(harlune_ui::FolderSummaryDialog* dialog) const override {
        *summary_ = {dialog->headline().utf8_string(), dialog->failureList().utf8_string(), true};
        return wxID_OK;
    }

private:
    Summary* summary_;
};

// "%" stands for `folder`.
std::string inFolder(const std::string& pattern, const std::string& folder) {
    std::string text;
    // Each "%" is replaced, not just the first: "into %; 0 failed." with "/out/e010" gives "into
    // /out/e010; 0 failed."
    for (char c : pattern) text += c == '%' ? folder : std::string(1, c);
    return text;
}

// Sets just the number of longitude lines, which keeps the files small; the other fields keep
// their defaults.
dted::SyntheticCell level1Cell(int lines) {
    dted::SyntheticCell cell;
    cell.lonLines = lines;
    return cell;
}

// The input folder keeps its name inside the output folder, as with cp -r.
class FolderConversion : public WindowTest {
protected:
    void SetUp() override {
        // The input folder is made here because the tests write cells straight into it. The output
        // folder `written` is left for the run to create.
        WindowTest::SetUp();
        ::mkdir(in.c_str(), 0755);
    }
    FolderRequest request(int level) const { return {wxString::FromUTF8(in), wxString::FromUTF8(out.path()), level}; }
    // Null when no progress dialog is open. The dialog goes away by itself at the end of a run, so
    // look it up afresh each time instead of keeping the pointer.
    wxWindow* progress() const { return wxWindow::FindWindowByName(harlune_ui::kFolderProgressName, frame()); }

    // Declared before `in` and `written`, which are built from these folders: members are
    // initialised in the order of their declaration.
    TempDir base, out;
    const std::string in = base / "e010";
    const std::string written = out / "e010";
};

struct LevelCase {
    int level;
    // Just the digit that follows ".dt" or ".DT" in the name of the output.
    const char* extension;
    std::size_t size;  // of a written output
};

class ConvertedFolder : public FolderConversion, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(ConvertedFolder, HoldsEveryCellAtTheLevelAskedAndTheSummaryNamesTheFailure) {
    writeSyntheticCell(in + "/n45.dt1", level1Cell(3));
    writeSyntheticCell(in + "/N46.DT1", level1Cell(3));
    // One byte cannot hold a DTED header, so this is the one failure among the three inputs.
    writeFile(in + "/short.dt1", {'x'});

    Summary summary;
    answering(
        [&] {
            chooseMenu(ID_CONVERT_FOLDER);
            // The wait belongs inside the action: once the action returns, a summary that has not
            // yet come counts as an unmet expectation.
            EXPECT_TRUE(waitUntil([&] { return summary.shown; }));
        },
        ChooseFolders(request(GetParam().level)), ReadSummary(&summary));

    const std::string x = GetParam().extension;
    // Comparing the whole listing also shows that short.dt1 left nothing behind. Capitals sort
    // before small letters, hence N46 first.
    EXPECT_EQ(folderEntries(written), (std::vector<std::string>{"N46.DT" + x, "n45.dt" + x}));
    for (const std::string& name : folderEntries(written)) {
        EXPECT_EQ(readFile(written + "/" + name).size(), GetParam().size) << name;
    }
    const std::string headline = "Converted 2 of 3 cells into " + written + "; 1 failed.";
    EXPECT_EQ(summary.headline, headline);
    EXPECT_EQ(summary.failures, in + "/short.dt1\n    Input file is too short!\n");
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), headline);
    EXPECT_EQ(progress(), nullptr) << "the progress dialog is gone";
}

// A DTED file has 3428 bytes of headers, then one record per longitude line of 12 bytes plus 2 per
// height: 12 + 2 * 3601 = 7214 at Level 2 and 12 + 2 * 1201 = 2414 at Level 1. Three lines have
// two gaps, each split in three, so 2 * 3 + 1 = 7 lines and 53926 bytes; the copied cell has
// 10670.
INSTANTIATE_TEST_SUITE_P(Levels, ConvertedFolder,
                         // Three Level 1 lines become seven Level 2 lines.
                         ::testing::Values(LevelCase{2, "2", 3428u + 7u * 7214u},
                                           // Cells already at the level asked are copied.
                                           LevelCase{1, "1", 3428u + 3u * 2414u}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Run again over outputs already there: asked once, to replace them, leave
// them (the default) or stop; with the tick box, nothing is asked.
struct AgainCase {
    const char* name;
    bool skipExisting;  // the tick box
    int answer;         // to the question, when it is asked
    // "%" is the output folder. Empty means that the run is stopped at the question and no summary
    // comes.
    const char* headline;
    bool oldOutputKept;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class RunAgain : public FolderConversion, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(RunAgain, AsksOnceWhatToDoWithOutputsAlreadyThere) {
    const AgainCase& c = GetParam();
    writeSyntheticCell(in + "/n45.dt1", level1Cell(3));
    writeSyntheticCell(in + "/n46.dt1", level1Cell(3));
    ::mkdir(written.c_str(), 0755);
    // The output that n45.dt1 would get at Level 2, with contents no conversion could produce, so
    // that a replacement shows.
    writeFile(written + "/n45.dt2", {'o', 'l', 'd'});

    FolderRequest choice = request(2);
    choice.skipExisting = c.skipExisting;
    Summary summary;
    DialogLog asked;
    // The expectations are named objects because the vector holds their addresses; they must live
    // until answeringAll returns.
    const AnswerDialog answer(&asked, c.answer);
    std::vector<const wxModalExpectation*> expected;
    const ChooseFolders chooser(choice);
    const ReadSummary reader(&summary);
    expected.push_back(&chooser);
    // With the tick box set the question is not expected, so asking it anyway would fail the test.
    if (!c.skipExisting) expected.push_back(&answer);
    if (c.headline[0] != '\0') expected.push_back(&reader);
    answeringAll(
        [&] {
            chooseMenu(ID_CONVERT_FOLDER);
            // After Cancel there is no summary, and waiting for one would only run into the
            // timeout.
            if (c.headline[0] != '\0') {
                EXPECT_TRUE(waitUntil([&] { return summary.shown; }));
            }
        },
        expected);

    if (!c.skipExisting) {
        EXPECT_EQ(asked, DialogLog{"\"Convert folder\" [Replace them] [Leave them as they are] [Cancel] default "
                                   "[Leave them as they are]: 1 of the 2 cells are already converted in " +
                                   written + ".\nReplace them with new conversions?"});
    }
    EXPECT_EQ(summary.headline, c.headline[0] == '\0' ? "" : inFolder(c.headline, written));
    // True on the left only if the file still holds exactly "old", which must agree with what the
    // case says.
    EXPECT_EQ(readFile(written + "/n45.dt2") == (Bytes{'o', 'l', 'd'}), c.oldOutputKept);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunAgain,
    ::testing::Values(AgainCase{"Replace", false, wxID_YES, "Converted 2 of 2 cells into %; 0 failed.", false},
                      AgainCase{"Leave", false, wxID_NO, "Converted 1 of 2 cells into %; 1 left as they were; 0 failed.",
                                true},
                      AgainCase{"Cancel", false, wxID_CANCEL, "", true},
                      AgainCase{"TickBoxAsksNothing", true, 0,
                                "Converted 1 of 2 cells into %; 1 left as they were; 0 failed.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Takes the static texts among the direct children, in child order; the Cancel test relies on that
// order when it reads the second one.
std::vector<std::string> labelsOf(wxWindow* window) {
    std::vector<std::string> labels;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) labels.push_back(text->GetLabel().utf8_string());
    }
    return labels;
}

bool hasTemporaryFile(const std::string& folder) {
    for (const std::string& name : folderEntries(folder)) {
        // Both marks are needed: ".n40.dt2.harlune-1" would count, but "n40.dt2" or another hidden
        // file would not.
        if (name[0] == '.' && name.find(".harlune-") != std::string::npos) return true;
    }
    return false;
}

TEST_F(FolderConversion, CancelStopsTheRunLeavingNoTemporaryFileAndTheFinishedOutputs) {
    // Full-size cells, enough that Cancel comes while several are in hand
    // even on a fast, idle machine (ten were sometimes all done first).
    const int cells = 24;
    // Gives n40 to n49, then n410 to n423: odd as latitudes, but all different.
    for (int i = 0; i < cells; ++i) writeSyntheticCell(in + "/n4" + std::to_string(i) + ".dt1", level1Cell(1201));

    Summary summary;
    answering(
        [&] {
            chooseMenu(ID_CONVERT_FOLDER);
            // A failed ASSERT leaves just this lambda; the checks after answering() still run.
            ASSERT_NE(progress(), nullptr);
            EXPECT_TRUE(frame()->IsEnabled()) << "the window stays usable";
            ASSERT_TRUE(waitUntil([&] {
                for (const std::string& name : folderEntries(written)) {
                    // A leading dot marks an output still being written, so the first name without
                    // one is a finished cell. Cancel must not come before that, or there would be
                    // no finished output to keep.
                    if (name[0] != '.') return true;
                }
                return false;
            })) << "no cell was ever finished";
            EXPECT_TRUE(waitUntil([&] {
                if (!progress()) return true;  // finished already: the test below says so
                const auto labels = labelsOf(progress());
                return std::find(labels.begin(), labels.end(), "Failures: 0") != labels.end() &&
                       labels[1].rfind("Cells done: ", 0) == 0 &&
                       labels[1].find(" of " + std::to_string(cells)) != std::string::npos;
            }));
            // The run may have ended during the wait above, and the next line dereferences the
            // pointer.
            ASSERT_NE(progress(), nullptr) << "every cell was done before Cancel could be pressed";
            click(wxDynamicCast(progress()->FindWindow(wxID_CANCEL), wxButton));
            EXPECT_TRUE(waitUntil([&] { return summary.shown; }));
        },
        ChooseFolders(request(2)), ReadSummary(&summary));

    // rfind with position 0 tests for a prefix. How many cells were done by then varies from run
    // to run, so the rest of the headline is left open.
    EXPECT_EQ(summary.headline.rfind("Stopped. Converted ", 0), 0u) << summary.headline;
    EXPECT_FALSE(hasTemporaryFile(written)) << ::testing::PrintToString(folderEntries(written));
    EXPECT_LT(folderEntries(written).size(), static_cast<std::size_t>(cells)) << "stopped before the end";
    for (const std::string& name : folderEntries(written)) {
        // 1201 lines at Level 1 become 1200 * 3 + 1 = 3601 at Level 2, so a whole file has
        // 25981042 bytes; one cut short by Cancel would be smaller.
        EXPECT_EQ(readFile(written + "/" + name).size(), 3428u + 3601u * 7214u) << name << " is whole";
    }
}

}  // namespace

namespace {

// The summary lists failures by path, in the window's words, whatever
// order the workers finished in.
TEST(FolderSummary, ListsFailuresByPathInTheWindowsWords) {
    harlune_ui::FolderOutcome outcome;
    outcome.tally.total = 3;
    // Given in reverse order of path, so the list has to sort them. The third string is the
    // output's path, which gets a line of its own unless it is empty. The message about --force is
    // reworded, since that option belongs to the command line.
    outcome.tally.failures = {{"/in/n47.dt1", "Input file is too short!", ""},
                              {"/in/n45.dt1", "Output file exists; use --force to replace it", "/out/n45.dt2"}};
    EXPECT_EQ(harlune_ui::folderFailureList(outcome).utf8_string(),
              "/in/n45.dt1\n    Output file exists; it was left as it was\n    /out/n45.dt2\n"
              "/in/n47.dt1\n    Input file is too short!\n");
}

// What the choice dialog shows when it opens, with the buttons it offers.
class ReadChoice : public wxExpectModalBase<harlune_ui::FolderChoiceDialog, ReadChoice> {
public:
    ReadChoice(FolderRequest* request, std::vector<std::string>* labels) : request_(request), labels_(labels) {}

protected:
    int OnInvoked(harlune_ui::FolderChoiceDialog* dialog) const override {
        *request_ = dialog->request();
        // The button's label goes in first, ahead of the levels, and the test compares them as one
        // list.
        labels_->push_back(dialog->FindWindow(wxID_OK)->GetLabel().utf8_string());
        auto* levels = wxDynamicCast(dialog->FindWindowByName(wxChoiceNameStr, dialog), wxChoice);
        for (const wxString& level : levels->GetStrings()) labels_->push_back(level.utf8_string());
        // Cancelling keeps a second run from starting, so no summary has to be expected.
        return wxID_CANCEL;
    }

private:
    FolderRequest* request_;
    std::vector<std::string>* labels_;
};

using FolderChoice = FolderConversion;

TEST_F(FolderChoice, RemembersTheLastFoldersAndLevelAndSaysConvert) {
    // Level 1 because the dialog first opens at Level 2; a remembered 2 would prove nothing. The
    // input folder holds no cells, yet the run still ends in a summary, which is all that is
    // needed here.
    FolderRequest choice = request(1);
    Summary summary;
    answering(
        [&] {
            chooseMenu(ID_CONVERT_FOLDER);
            EXPECT_TRUE(waitUntil([&] { return summary.shown; }));
        },
        ChooseFolders(choice), ReadSummary(&summary));

    FolderRequest shown;
    std::vector<std::string> labels;
    answering([&] { chooseMenu(ID_CONVERT_FOLDER); }, ReadChoice(&shown, &labels));
    EXPECT_EQ(shown.inputFolder, choice.inputFolder);
    EXPECT_EQ(shown.outputFolder, choice.outputFolder);
    EXPECT_EQ(shown.level, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"Convert", "Level 0 (30\u2033)", "Level 1 (3\u2033)",
                                                 "Level 2 (1\u2033)"}));
}

}  // namespace
