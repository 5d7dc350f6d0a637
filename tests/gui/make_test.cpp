// File > Make cells from elevation model...: harlune-make runs beside the
// window as a folder conversion runs harlune-convert, asks once about cells
// already there, says why sources are refused, and the dialog remembers its
// choices.
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "cell_builder.h"
#include "dialog_answers.h"
#include "ui/convert_program.h"
#include "ui/folder_progress_dialog.h"
#include "ui/folder_summary_dialog.h"
#include "ui/ids.h"
#include "ui/make_choice_dialog.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;
using harlune_ui::MakeRequest;

// Plays the user who fills in the dialog and accepts it. Whatever the request leaves at its
// defaults is set in the dialog too, so a test controls all the choices and not just those it
// names.
class ChooseSources : public wxExpectModalBase<harlune_ui::MakeChoiceDialog, ChooseSources> {
public:
    explicit ChooseSources(MakeRequest request) : request_(std::move(request)) {}

protected:
    int OnInvoked(harlune_ui::MakeChoiceDialog* dialog) const override {
        dialog->setRequest(request_);
        return wxID_OK;
    }

private:
    MakeRequest request_;
};

// Keeps just the headline. An empty string means that no summary has been shown yet, so the target
// must start empty and must outlive the action.
class ReadHeadline : public wxExpectModalBase<harlune_ui::FolderSummaryDialog, ReadHeadline> {
public:
    explicit ReadHeadline(std::string* headline) : headline_(headline) {}

protected:
    int OnInvoked(harlune_ui::FolderSummaryDialog* dialog) const override {
        *headline_ = dialog->headline().utf8_string();
        return wxID_OK;
    }

private:
    std::string* headline_;
};

// A Level 1 cell at 45 N, 10 E as the elevation model: GDAL reads DTED too.
class MakeCells : public WindowTest {
protected:
    void SetUp() override {
        // The base class sets up first, as the window has to be there before a test uses it; then
        // the one source that the tests share is written.
        WindowTest::SetUp();
        writeSyntheticCell(source, dted::SyntheticCell{});
    }
    // A valid request with one source. Fields not set here, such as the resampling and the header
    // values, keep the defaults of MakeRequest, and tests change them on the returned copy.
    MakeRequest request(int level) const {
        MakeRequest r;
        r.sources.Add(wxString::FromUTF8(source));
        r.outputFolder = wxString::FromUTF8(out.path());
        r.level = level;
        return r;
    }
    // Runs the menu item through the summary; "" when none was shown.
    std::string run(const std::vector<const wxModalExpectation*>& before) {
        std::string headline;
        const ReadHeadline reader(&headline);
        // A copy, so that the summary can be added at the end: it is the last dialog of a run,
        // after the choice and any question. The caller must not list it in `before`, and should
        // not use run() where no summary is due.
        std::vector<const wxModalExpectation*> expected = before;
        expected.push_back(&reader);
        answeringAll(
            [&] {
                chooseMenu(ID_MAKE_CELLS);
                // Whole cells are made here, up to 3601 lines of 3601 heights, so the wait may
                // last a full minute. On a timeout the failure is recorded and "" is returned.
                EXPECT_TRUE(waitUntil([&] { return !headline.empty(); }, std::chrono::seconds(60)));
            },
            expected);
        return headline;
    }

    // Declared before `source`, whose initialiser uses `base`.
    TempDir base, out;
    const std::string source = base / "n45.dt1";
};

struct LevelCase {
    int level;  // -1: automatic
    // The file's name within the folder for its longitude, e010.
    const char* made;
    std::size_t size;
};

class MadeCells : public MakeCells, public ::testing::WithParamInterface<LevelCase> {};

// The layout has a folder for the longitude and a file for the latitude: the cell at 45 N, 10 E
// comes out as e010/n45.dt1 or e010/n45.dt2. The whole listing of e010 is compared, so an extra
// file there would fail the test as well.
TEST_P(MadeCells, LieInTheDistributorsLayoutAtTheLevelAsked) {
    const LevelCase& c = GetParam();
    // A named object, because run() takes its address and uses it until the last dialog is
    // answered.
    const ChooseSources chooser(request(c.level));
    const std::string headline = run({&chooser});
    EXPECT_EQ(headline, "Made 1 of 1 cells into " + out.path() + "; 0 failed.");
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), headline);
    EXPECT_EQ(folderEntries(out / "e010"), std::vector<std::string>{c.made});
    EXPECT_EQ(readFile(out / "e010" + "/" + c.made).size(), c.size);
}

INSTANTIATE_TEST_SUITE_P(Levels, MadeCells,
                         ::testing::Values(LevelCase{-1, "n45.dt1", 3428u + 1201u * 2414u},  // the source's own
                                           LevelCase{2, "n45.dt2", 3428u + 3601u * 7214u}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Level-1" would be rejected.
                             return info.param.level < 0 ? std::string("Automatic")
                                                         : "Level" + std::to_string(info.param.level);
                         });

struct AgainCase {
    const char* name;
    // The button the user presses, as an id: wxID_YES replaces, wxID_NO leaves, wxID_CANCEL stops.
    int answer;
    const char* headline;  // "%" for the output folder; "" when stopped before
    // Whether the file that was there before still holds its three bytes at the end.
    bool oldKept;
};

// Makes GoogleTest show the case's name in its messages instead of a dump of the struct.
void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class MakeAgain : public MakeCells, public ::testing::WithParamInterface<AgainCase> {};

TEST_P(MakeAgain, AsksOnceWhatToDoWithCellsAlreadyThere) {
    const AgainCase& c = GetParam();
    ::mkdir((out / "e010").c_str(), 0755);
    // The automatic level of the source is 1, so this is the very file the run would write. Its
    // contents are too short for a cell, which makes a replacement easy to tell.
    writeFile(out / "e010/n45.dt1", {'o', 'l', 'd'});

    DialogLog asked;
    const AnswerDialog answer(&asked, c.answer);
    const ChooseSources chooser(request(-1));
    std::string headline;
    // run() waits for a summary, and none comes after Cancel, so that case calls the menu itself
    // with just the two dialogs it expects. The headline then stays empty, as the case says.
    if (c.headline[0] == '\0') {
        answering([&] { chooseMenu(ID_MAKE_CELLS); }, chooser, answer);
    } else {
        headline = run({&chooser, &answer});
    }
    // One entry in the log proves that the question was asked once. It also pins the default
    // button, so that Return leaves the existing cells alone.
    EXPECT_EQ(asked, DialogLog{"\"Make cells\" [Replace them] [Leave them as they are] [Cancel] default [Leave "
                               "them as they are]: 1 of the 1 cells are already made in " +
                               out.path() + ".\nReplace them with new ones?"});
    std::string expected = c.headline;
    const auto at = expected.find('%');
    // Replaces the first "%" alone, which is enough for these headlines. The empty headline of the
    // Cancel case has none and passes through unchanged.
    if (at != std::string::npos) expected.replace(at, 1, out.path());
    EXPECT_EQ(headline, expected);
    EXPECT_EQ(readFile(out / "e010/n45.dt1") == (Bytes{'o', 'l', 'd'}), c.oldKept);
}

// With a single source cell the counts are plain: Replace makes 1 of 1, while Leave makes 0 of 1
// and counts 1 as left. The wording after Leave has an extra part that is absent when nothing was
// left.
INSTANTIATE_TEST_SUITE_P(Answers, MakeAgain,
                         ::testing::Values(AgainCase{"Replace", wxID_YES, "Made 1 of 1 cells into %; 0 failed.", false},
                                           AgainCase{"Leave", wxID_NO,
                                                     "Made 0 of 1 cells into %; 1 left as they were; 0 failed.", true},
                                           AgainCase{"Cancel", wxID_CANCEL, "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// harlune-make's own words about a source it refuses, before anything runs.
TEST_F(MakeCells, SaysWhyASourceIsRefusedAndMakesNothing) {
    // Five bytes of text under an image's extension: the name looks right, but the contents are no
    // elevation model.
    writeFile(base / "notes.tif", {'n', 'o', 't', 'e', 's'});
    MakeRequest refused = request(-1);
    // Added after the good source, so the test shows that one refused source stops the whole
    // request and not just its own part.
    refused.sources.Add(wxString::FromUTF8(base / "notes.tif"));
    DialogLog shown;
    // The box comes in place of a summary. An expected summary would go unmet here, so none is
    // listed and nothing is waited for.
    answering([&] { chooseMenu(ID_MAKE_CELLS); }, ChooseSources(refused), AnswerDialog(&shown, wxID_OK));
    // Stops the test if no box was logged, since shown[0] below would then read past the end.
    ASSERT_EQ(shown.size(), 1u);
    // Compares the beginning alone, up to the path and its colon. The reason that follows is
    // harlune-make's own text and may change without breaking this test.
    EXPECT_EQ(shown[0].rfind("\"ERROR!\" OK error: The cells could not be made.\n" + (base / "notes.tif") + ": ", 0),
              0u)
        << shown[0];
    // The good source was not made either, and not even its e010 folder was created.
    EXPECT_EQ(folderEntries(out.path()), std::vector<std::string>{});
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), "The cells could not be made.");
}

// Reads what the dialog opens with, then cancels, so that looking at the choices does not start a
// run.
class ReadMakeChoice : public wxExpectModalBase<harlune_ui::MakeChoiceDialog, ReadMakeChoice> {
public:
    ReadMakeChoice(MakeRequest* request, std::vector<std::string>* labels) : request_(request), labels_(labels) {}

protected:
    int OnInvoked(harlune_ui::MakeChoiceDialog* dialog) const override {
        *request_ = dialog->request();
        labels_->push_back(dialog->FindWindow(wxID_OK)->GetLabel().utf8_string());
        // Goes through the direct children and gathers the items of each choice in child order,
        // levels before resampling methods. The choices of the Advanced section are not direct
        // children of the dialog, so the expected list has none of their items.
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* choice = wxDynamicCast(child, wxChoice)) {
                for (const wxString& item : choice->GetStrings()) labels_->push_back(item.utf8_string());
            }
        }
        return wxID_CANCEL;
    }

private:
    MakeRequest* request_;
    std::vector<std::string>* labels_;
};

TEST_F(MakeCells, RemembersTheLastChoicesAndSaysMake) {
    // Level 0 and "cubic" are picked so that the second opening can be told from an untouched
    // dialog, which would show the automatic level.
    MakeRequest choice = request(0);
    choice.resampling = "cubic";
    const ChooseSources chooser(choice);
    // The result is not needed, as run() itself checks that a summary came. The run has to finish
    // before the menu item is chosen again.
    run({&chooser});

    MakeRequest shown;
    std::vector<std::string> labels;
    answering([&] { chooseMenu(ID_MAKE_CELLS); }, ReadMakeChoice(&shown, &labels));
    EXPECT_EQ(shown.sources, choice.sources);
    EXPECT_EQ(shown.outputFolder, choice.outputFolder);
    EXPECT_EQ(shown.level, 0);
    EXPECT_EQ(shown.resampling, "cubic");
    EXPECT_EQ(labels, (std::vector<std::string>{"Make", "Automatic (from the sources' spacing)", "Level 0 (30\u2033)",
                                                "Level 1 (3\u2033)", "Level 2 (1\u2033)", "Bilinear", "Nearest",
                                                "Cubic", "Average"}));
}

// A field of the Advanced section, named as harlune-make's option is.
template <class Control>
Control* advancedField(harlune_ui::MakeChoiceDialog& dialog, const char* option) {
    // FindWindow searches by name through all descendants, so it reaches into the pane even while
    // that is collapsed. The cast gives null for a missing window and also for one of another
    // class.
    auto* control = wxDynamicCast(dialog.FindWindow(option), Control);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After
    // a failure null is returned, and a caller that goes on to use it must check.
    EXPECT_NE(control, nullptr) << option;
    return control;
}

struct FieldCase {
    const char* name;
    // The option of harlune-make, which is also the window name of the field.
    const char* option;
    const char* typed;
    const char* shown;  // "" when the value is taken
};

// Lets a failing case be reported by name; the struct's pointers would say nothing to a reader.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class AdvancedField : public MakeCells, public ::testing::WithParamInterface<FieldCase> {};

// A refused value is named as the user leaves its field, and keeps the
// dialog open when Make is pressed; a taken one lets it close.
TEST_P(AdvancedField, TakesWhatHarluneMakeTakesAndSaysWhatElseItWants) {
    const FieldCase& c = GetParam();
    // Shown with Show() and not ShowModal(), so the modal hook has no part in it and the test can
    // handle the fields while the dialog is open.
    harlune_ui::MakeChoiceDialog dialog(frame());
    // The sources and the output folder are valid, so the field under test is the one thing the
    // dialog can object to.
    dialog.setRequest(request(-1));
    dialog.Show();
    wxTextCtrl* field = advancedField<wxTextCtrl>(dialog, c.option);
    ASSERT_NE(field, nullptr);
    // ChangeValue sends no text event, so the message checked below comes from leaving the field
    // and not from the typing.
    field->ChangeValue(wxString::FromUTF8(c.typed));
    // The loss of focus is sent as an event of its own instead of moving the real focus, so the
    // test does not depend on the window manager. The event names its field, as a genuine one
    // would.
    wxFocusEvent left(wxEVT_KILL_FOCUS, field->GetId());
    left.SetEventObject(field);
    field->ProcessWindowEvent(left);
    EXPECT_EQ(dialog.problem().utf8_string(), c.shown);

    click(static_cast<wxButton*>(dialog.FindWindow(wxID_OK)));
    // A taken value has an empty `shown`, so the dialog must have closed; with any message it must
    // still be open. The next check makes sure that pressing the button did not clear or change
    // the message.
    EXPECT_EQ(dialog.IsShown(), c.shown[0] != '\0') << "the dialog stays open for a refused value only";
    EXPECT_EQ(dialog.problem().utf8_string(), c.shown);
}

// Many refused values lie just past a limit: 28 characters where 27 fit, 11 where 10 fit, 10000
// where 9999 is the most, month 13. Similar fields differ on purpose: 0000 is named as valid for
// the maintenance date but refused for the compilation date, and blank release markings are taken
// where a blank merge version is not.
INSTANTIATE_TEST_SUITE_P(
    Values, AdvancedField,
    ::testing::Values(
        FieldCase{"HandlingTaken", "--handling", "NOT FOR RELEASE", ""},
        FieldCase{"HandlingTooLong", "--handling", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01",
                  "Handling description takes printable ASCII, not starting with a space, up to 27 characters."},
        FieldCase{"HandlingLeadingSpace", "--handling", " X",
                  "Handling description takes printable ASCII, not starting with a space, up to 27 characters."},
        FieldCase{"HandlingNotAscii", "--handling", "caf\u00e9",
                  "Handling description takes printable ASCII, not starting with a space, up to 27 characters."},
        FieldCase{"CollectionSystemTooLong", "--collection-system", "ABCDEFGHIJK",
                  "Collection system takes printable ASCII, not starting with a space, up to 10 characters."},
        FieldCase{"MarkingsBlank", "--release-markings", "", ""},
        FieldCase{"MarkingsTaken", "--release-markings", "DS", ""},
        FieldCase{"MarkingsLowerCase", "--release-markings", "ds",
                  "Release markings takes up to two capital letters or digits."},
        FieldCase{"MergeVersionDigit", "--merge-version", "1", "Match/merge version takes one capital letter."},
        FieldCase{"MergeVersionEmpty", "--merge-version", "", "Match/merge version takes one capital letter."},
        FieldCase{"MaintenanceDateTaken", "--maintenance-date", "2406", ""},
        FieldCase{"MaintenanceDateMonth13", "--maintenance-date", "2413",
                  "Maintenance date takes YYMM with a month from 01 to 12, or 0000."},
        FieldCase{"MergeDateShort", "--merge-date", "246",
                  "Merge date takes YYMM with a month from 01 to 12, or 0000."},
        FieldCase{"MaintenanceCodeThreeDigits", "--maintenance-code", "123", "Maintenance code takes four digits."},
        FieldCase{"AccuracyEmpty", "--absolute-vertical-accuracy", "", ""},
        FieldCase{"AccuracyNA", "--absolute-horizontal-accuracy", "NA", ""},
        FieldCase{"AccuracyTooLarge", "--absolute-vertical-accuracy", "10000",
                  "Absolute vertical accuracy (m) takes whole metres from 0 to 9999, or NA."},
        FieldCase{"AccuracyNegative", "--relative-horizontal-accuracy", "-5",
                  "Relative horizontal accuracy (m) takes whole metres from 0 to 9999, or NA."},
        FieldCase{"AccuracyFraction", "--relative-vertical-accuracy", "2.5",
                  "Relative vertical accuracy (m) takes whole metres from 0 to 9999, or NA."},
        FieldCase{"CompilationDateThisMonth", "--compilation-date", "", ""},
        FieldCase{"CompilationDateNone", "--compilation-date", "0000",
                  "Compilation date takes YYMM with a month from 01 to 12."},
        FieldCase{"NoDataNone", "--source-nodata", "", ""}, FieldCase{"NoDataFill", "--source-nodata", "-32000", ""},
        FieldCase{"NoDataWord", "--source-nodata", "none",
                  "Source nodata value takes a number, the value the source stores where it has no data."},
        FieldCase{"NoDataInfinite", "--source-nodata", "inf",
                  "Source nodata value takes a number, the value the source stores where it has no data."},
        FieldCase{"NoDataLeadingSpace", "--source-nodata", " 5",
                  "Source nodata value takes a number, the value the source stores where it has no data."}),
    [](const auto& info) { return std::string(info.param.name); });

// Collapsed and untouched, the section adds nothing to harlune-make's
// command line; filled in, only the values that differ from its defaults.
TEST_F(MakeCells, AdvancedSectionBecomesHarluneMakesOptions) {
    harlune_ui::MakeChoiceDialog dialog(frame());
    dialog.setRequest(request(-1));
    wxCollapsiblePane* pane = nullptr;
    for (wxWindow* child : dialog.GetChildren()) {
        // The pane is looked up by its class, for the dialog has just one among its direct
        // children.
        if (auto* found = wxDynamicCast(child, wxCollapsiblePane)) pane = found;
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsCollapsed());
    // The automatic level and the default resampling add no option, so just the output folder and
    // the source remain. "--" ends the options, so that a source whose name starts with a dash is
    // still read as a path.
    EXPECT_EQ(harlune_ui::makeArguments(dialog.request(), {}),
              (std::vector<std::string>{"-o", out.path(), "--", source}));

    // Set by position: the third entry is passed on as "C" here, and the third vertical datum
    // below as "egm2008". Reordering either list breaks this test. None of these setters sends an
    // event, so request() has to read the controls when it is called.
    advancedField<wxChoice>(dialog, "--security")->SetSelection(2);
    advancedField<wxTextCtrl>(dialog, "--handling")->ChangeValue("NOT FOR RELEASE");
    advancedField<wxTextCtrl>(dialog, "--maintenance-date")->ChangeValue("2406");
    advancedField<wxTextCtrl>(dialog, "--absolute-vertical-accuracy")->ChangeValue("30");
    // "NA" is what this field means by default, so the option must be missing from the arguments
    // expected below, although the field was filled in.
    advancedField<wxTextCtrl>(dialog, "--relative-horizontal-accuracy")->ChangeValue("NA");
    advancedField<wxTextCtrl>(dialog, "--compilation-date")->ChangeValue("2401");
    advancedField<wxChoice>(dialog, "--source-vertical-datum")->SetSelection(2);
    // A tick box becomes a bare option with no value after it.
    advancedField<wxCheckBox>(dialog, "--keep-heights")->SetValue(true);
    advancedField<wxTextCtrl>(dialog, "--source-nodata")->ChangeValue("-32000");
    // The extra arguments follow those of the dialog but must stay ahead of "--", or they would be
    // taken for sources. The options come in a fixed order, that of the expected list, whatever
    // order the fields were filled in.
    EXPECT_EQ(harlune_ui::makeArguments(dialog.request(), {"--progress-lines"}),
              (std::vector<std::string>{"-o",
                                        out.path(),
                                        "--security",
                                        "C",
                                        "--handling",
                                        "NOT FOR RELEASE",
                                        "--maintenance-date",
                                        "2406",
                                        "--absolute-vertical-accuracy",
                                        "30",
                                        "--compilation-date",
                                        "2401",
                                        "--source-vertical-datum",
                                        "egm2008",
                                        "--keep-heights",
                                        "--source-nodata",
                                        "-32000",
                                        "--progress-lines",
                                        "--",
                                        source}));
}

// harlune-make takes what the section passes, and the cells carry it where
// the header places it.
TEST_F(MakeCells, WritesTheAdvancedHeaderFieldsIntoTheCells) {
    MakeRequest choice = request(-1);
    choice.header.security = "C";
    choice.header.handling = "NOT FOR RELEASE";
    // Padded with zeros to the four characters of its header field, so "30" is expected back as
    // "0030".
    choice.header.absoluteVerticalAccuracy = "30";
    choice.sourceNoData = "-32000";
    const ChooseSources chooser(choice);
    EXPECT_EQ(run({&chooser}), "Made 1 of 1 cells into " + out.path() + "; 0 failed.");
    // The automatic level is 1 for this source, hence the .dt1 name.
    const Bytes cell = readFile(out / "e010/n45.dt1");
    const auto text = [&cell](const dted::field::Span& span) {
        std::string held(cell.begin() + span.offset, cell.begin() + span.offset + span.width);
        // Header fields are padded with spaces on the right, which are cut off here: "C " gives
        // "C". For a blank field find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // result is an empty string.
        return held.substr(0, held.find_last_not_of(' ') + 1);
    };
    // The one security code is expected in two places, in the UHL and again in the DSI record, so
    // both have to be written.
    for (const auto& [span, expected] : {std::pair{dted::field::cUHLSECCODE, "C"},
                                         {dted::field::cDSISECCODE, "C"},
                                         {dted::field::cDSISECHAND, "NOT FOR RELEASE"},
                                         {dted::field::cUHLABSVERTACC, "0030"}}) {
        EXPECT_EQ(text(span), expected) << span.offset;
    }
}

// Collapsed, the section sits beside the buttons and the dialog keeps the
// size it has without it.
TEST_F(MakeCells, CollapsedAdvancedSectionLeavesTheDialogsSize) {
    harlune_ui::MakeChoiceDialog dialog(frame());
    // Taken before anything is hidden, as the size the dialog gives itself with the pane
    // collapsed.
    const wxSize collapsed = dialog.GetSize();
    for (wxWindow* child : dialog.GetChildren()) {
        if (wxDynamicCast(child, wxCollapsiblePane)) child->Hide();
    }
    // Sizers skip hidden windows, so Fit() now gives the size the dialog would have without the
    // section. If the collapsed pane had taken a row of its own, the two sizes would differ.
    dialog.Fit();
    EXPECT_EQ(collapsed, dialog.GetSize());
}

// Cells with no data are neither made nor left as they were: the summary
// counts them apart, as harlune-make's progress lines report them.
TEST(MakeSummary, CountsCellsWithoutDataApart) {
    harlune_ui::FolderOutcome outcome;
    outcome.run.destination = "/out";
    outcome.run.doneWord = "Made";
    // Each line is a word, a tab and its value. "started" finishes nothing; one "converted" and
    // two "empty" lines make three cells done, the same as the total.
    for (const char* line : {"total\t3", "started\t/out/e010/n45.dt2", "converted\t/out/e010/n45.dt2",
                             "empty\t/out/e011/n45.dt2", "empty\t/out/e009/n45.dt2"}) {
        outcome.tally.take(line);
    }
    EXPECT_EQ(outcome.tally.done(), 3);
    // The part about cells without data stands before the failures, and the part about cells left
    // as they were is missing because there are none.
    EXPECT_EQ(harlune_ui::folderHeadline(outcome), "Made 1 of 3 cells into /out; 2 without data; 0 failed.");
}

}  // namespace

namespace {

struct ProgramCase {
    const char* name;
    // Which of the two places holds the program before the search.
    bool beside, built;
    const char* found;  // "beside", "built" or ""
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class ProgramBeside : public ::testing::TestWithParam<ProgramCase> {};

// The window runs the program installed beside its own, else the one of
// its build, and never one found some other way.
TEST_P(ProgramBeside, IsFoundBesideTheWindowElseInTheBuild) {
    const ProgramCase& c = GetParam();
    TempDir installed, build;
    // Makes a small file with the execute bit set, as a program would have; its two bytes are
    // never run.
    const auto place = [](const std::string& path) {
        writeFile(path, {'#', '!'});
        ::chmod(path.c_str(), 0755);
    };
    if (c.beside) place(installed / "harlune-make");
    if (c.built) place(build / "harlune-make");
    // The first path names the window's own program. No such file is created here: the path serves
    // to tell the folder in which to look.
    const wxString found = harlune_ui::programBeside(wxString::FromUTF8(installed / "harlune"), "harlune-make",
                                                     wxString::FromUTF8(build / "harlune-make"));
    // Turns the word in the case into a real path, which cannot stand in the table because the
    // temporary folders are new for each test.
    const std::string expected = std::string(c.found) == "beside"  ? installed / "harlune-make"
                                 : std::string(c.found) == "built" ? build / "harlune-make"
                                                                   : "";
    EXPECT_EQ(found.utf8_string(), expected);
}

// "Installed" puts the program in both places, which proves that the one beside the window wins.
// "Neither" must give an empty path and not a guess.
INSTANTIATE_TEST_SUITE_P(Places, ProgramBeside,
                         ::testing::Values(ProgramCase{"Installed", true, true, "beside"},
                                           ProgramCase{"Built", false, true, "built"},
                                           ProgramCase{"Neither", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
