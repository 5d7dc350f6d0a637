// The Convert command as the user sees it: the boxes it shows, with their
// captions, buttons, icons and texts, in the order the run's steps give
// them, and the outcome left in the status bar; the overwrite question
// answered each way; and a cell converted from the window byte for byte as
// the command line converts it.
#include <gtk/gtk.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>
#include <set>

#include "cell_builder.h"
#include "dialog_answers.h"
#include "dted/byte_order.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;

// No is the default: a Return meant for the window keeps the file.
std::string question(const std::string& path) {
    // Log text in the form the recorded dialogs take: caption, buttons, default, icon, then the
    // message, with the path on a line of its own.
    return "\"Confirm\" Yes/No default No question: Over-write existing output file?\n" + path;
}

std::string failureBox(const std::string& text) { return "\"ERROR!\" OK error: " + text; }
std::string successBox(const std::string& path) {
    return "\"Success!\" OK information: File written successfully\n" + path;
}

// A few lines keep the input small and still pass as Level 1: 3 lines of 1201 points convert,
// while 3 lines of 1200 are refused.
dted::SyntheticCell level1Cell(int lines, int points = 1201) {
    dted::SyntheticCell cell;
    cell.lonLines = lines;
    cell.latPoints = points;
    return cell;
}

// "%" stands for the test's folder.
std::string inFolder(const std::string& pattern, const TempDir& dir) {
    std::string text;
    // Only the pattern is scanned, so a percent sign in the folder's own path is not expanded
    // again. The one-character string gives both branches of the conditional a common type.
    for (char c : pattern) text += c == '%' ? dir.path() : std::string(1, c);
    return text;
}

class Convert : public WindowTest {
protected:
    // Types the two paths, presses Convert and answers the boxes in turn.
    DialogLog run(const std::string& in, const std::string& out, const std::vector<int>& replies) {
        loadField()->SetValue(wxString::FromUTF8(in));
        saveField()->SetValue(wxString::FromUTF8(out));
        DialogLog seen;
        // All answers are added before any address is taken: a growing vector moves its elements,
        // which would leave the pointers below dangling. Both vectors stay alive until the click
        // has returned.
        std::vector<AnswerDialog> answers;
        // One reply for each box expected, in order. All answers share one log, so it holds the
        // boxes in the order they came up.
        for (int reply : replies) answers.emplace_back(&seen, reply);
        std::vector<const wxModalExpectation*> expectations;
        for (const AnswerDialog& answer : answers) expectations.push_back(&answer);
        answeringAll([&] { click(convertButton()); }, expectations);
        return seen;
    }

    // Converts the same input with the command line as a reference. The result lands in the test's
    // own folder, so check the folder's entries before calling this.
    Bytes convertedByCommandLine(const std::string& in) {
        const std::string out = dir / "by-command-line.dt2";
        // The paths go through a shell, and the accented case has a space in its name, hence the
        // quoting.
        const auto result = runCommand(std::string(HARLUNE_CONVERT) + " --force " + quoted(in) + " " + quoted(out));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return readFile(out);
    }

    TempDir dir;
};

struct FailureCase {
    const char* name;
    // A null pointer makes an empty function, which the test checks for before calling; such cases
    // need only the files the test itself writes.
    std::function<void(const TempDir&)> setUp;
    const char* in;
    const char* out;
    const char* text;  // message, then the path concerned; "%" is the folder
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedConvert : public Convert, public ::testing::WithParamInterface<FailureCase> {};

// Each case starts with a good input and an existing output. Where a case names existing.dt2, a
// log of one error box also proves that the overwrite question did not come first.
TEST_P(FailedConvert, ShowsOneErrorBoxNamingThePath) {
    const FailureCase& c = GetParam();
    writeSyntheticCell(dir / "good.dt1", level1Cell(3));
    writeFile(dir / "existing.dt2", {'o', 'l', 'd'});
    if (c.setUp) c.setUp(dir);

    const std::string text = inFolder(c.text, dir);
    EXPECT_EQ(run(inFolder(c.in, dir), inFolder(c.out, dir), {wxID_OK}), DialogLog{failureBox(text)});
    // The status bar shows only the first line. For a text without a newline find returns npos and
    // substr keeps it whole, as with "No input file named".
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), text.substr(0, text.find('\n')));
}

// Binding creates a socket file at the path, and closing the descriptor leaves it there. Opening
// it like an ordinary file fails with "No such device or address", even for root, whom permission
// bits would not stop.
void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying from a string adds no terminator; the zeroed struct supplies it, as the last byte of
    // the array is left untouched.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

void withCountsBlank(const std::string& path) {
    Bytes cell = syntheticCellBytes(level1Cell(3));
    // Bytes 47 to 54 are the header's two four-digit counts, longitude lines and points per line,
    // so blanks leave no number to read.
    std::fill(cell.begin() + 47, cell.begin() + 55, ' ');
    writeFile(path, cell);
}

// Cases in the order of the run's steps; where two faults meet, the earlier
// step's message is the one shown.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedConvert,
    ::testing::Values(
        FailureCase{"EmptyInput", nullptr, "", "%/out.dt2", "No input file named"},
        FailureCase{"BadInputNameHidesEmptyOutput", nullptr, "%/notes.txt", "",
                    "Input file is invalid!\nThe name must end in .dt0, .dt1 or .dt2 (any case).\n%/notes.txt"},
        FailureCase{"EmptyOutput", nullptr, "%/good.dt1", "", "No output file named"},
        FailureCase{"BadInputNameHidesBadOutputName", nullptr, "%/good.dt12", "%/out.x",
                    "Input file is invalid!\nThe name must end in .dt0, .dt1 or .dt2 (any case).\n%/good.dt12"},
        FailureCase{"BadOutputNameBeforeMissingInput", nullptr, "%/none.dt1", "%/out.D2",
                    "Output file is invalid!\nThe name must end in .dt0, .dt1 or .dt2 (any case).\n%/out.D2"},
        FailureCase{"LevelPairBeforeMissingInput", nullptr, "%/none.dt1", "%/out.dtx",
                    "Level 1 cannot be converted to Level x!\n%/none.dt1 -> %/out.dtx"},
        FailureCase{"InputMissing", nullptr, "%/none.dt1", "%/existing.dt2", "Input file does not exist!\n%/none.dt1"},
        FailureCase{"InputIsAFolder", [](const TempDir& d) { ::mkdir((d / "folder.dt1").c_str(), 0755); },
                    "%/folder.dt1", "%/existing.dt2", "Input file does not exist!\n%/folder.dt1"},
        FailureCase{"InputCannotBeOpened", [](const TempDir& d) { makeSocket(d / "socket.dt1"); }, "%/socket.dt1",
                    "%/existing.dt2", "File could not be opened\n%/socket.dt1: No such device or address"},
        FailureCase{"InputCannotBeRead",
                    [](const TempDir& d) { ::symlink("/proc/self/mem", (d / "memory.dt1").c_str()); }, "%/memory.dt1",
                    "%/existing.dt2", "File could not be read\n%/memory.dt1: Input/output error"},
        FailureCase{"InputTooShort", [](const TempDir& d) { writeFile(d / "empty.dt1", {}); }, "%/empty.dt1",
                    "%/existing.dt2", "Input file is too short!\n%/empty.dt1"},
        FailureCase{"InputNotADtedCell", [](const TempDir& d) { withCountsBlank(d / "blank.dt1"); }, "%/blank.dt1",
                    "%/existing.dt2", "Input file is not a DTED cell!\n%/blank.dt1"},
        // The question would come after the conversion, which fails first.
        FailureCase{"InputNotALevel1CellAsksNothing",
                    [](const TempDir& d) { writeSyntheticCell(d / "odd.dt1", level1Cell(3, 1200)); }, "%/odd.dt1",
                    "%/existing.dt2",
                    "Input file is not a Level 1 cell!\n%/odd.dt1: \"0003\" longitude lines of \"1200\" points"},
        FailureCase{"OutputCannotBeOpened", nullptr, "%/good.dt1", "%/missing/out.dt2",
                    "File could not be opened\n%/missing/out.dt2: folder %/missing does not exist"},
        FailureCase{"OutputCannotBeWritten", [](const TempDir& d) { ::mkdir((d / "folder.dt2").c_str(), 0755); },
                    "%/good.dt1", "%/folder.dt2", "File could not be written\n%/folder.dt2: Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* in;
    const char* out;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class WrittenCell : public Convert, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WrittenCell, MatchesTheCommandLineByteForByte) {
    writeSyntheticCell(dir / GetParam().in, level1Cell(1201));

    EXPECT_EQ(run(dir / GetParam().in, dir / GetParam().out, {wxID_OK}), DialogLog{successBox(dir / GetParam().out)});
    const Bytes written = readFile(dir / GetParam().out);
    // Headers of 3428 bytes, then 3601 records of 7214 bytes: 12 of framing and 3601 two-byte
    // elevations, 25,981,042 bytes in all. The 1201 input lines span 1200 intervals, each split in
    // three, hence 3601 lines.
    EXPECT_EQ(written.size(), 3428u + 3601u * 7214u);
    EXPECT_TRUE(written == convertedByCommandLine(dir / GetParam().in)) << "the window and the command line differ";
    // The slash binds tighter than the plus, so the path is joined first and the label put in
    // front.
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), "Written: " + dir / GetParam().out);
}

// Names reach the file system as typed, in its own encoding.
INSTANTIATE_TEST_SUITE_P(Names, WrittenCell,
                         ::testing::Values(NameCase{"Plain", "n45.dt1", "n45.dt2"},
                                           NameCase{"Accented", "h\xc3\xb6he n45.dt1", "h\xc3\xb6he n45.DT2"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverwriteCase {
    const char* name;
    int reply;
    // Also decides how many replies the test supplies: a replaced file brings the success box
    // after the question.
    bool replaces;
};

void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

class Overwrite : public Convert, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrite, OnlyYesReplacesTheExistingOutput) {
    const OverwriteCase& c = GetParam();
    writeSyntheticCell(dir / "n45.dt1", level1Cell(3));
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});

    const DialogLog seen = run(dir / "n45.dt1", dir / "n45.dt2",
                               c.replaces ? std::vector<int>{c.reply, wxID_OK} : std::vector<int>{c.reply});
    if (c.replaces) {
        EXPECT_EQ(seen, (DialogLog{question(dir / "n45.dt2"), successBox(dir / "n45.dt2")}));
        // Compared with a separate conversion, so an output that was appended to or only partly
        // overwritten would fail too.
        EXPECT_TRUE(readFile(dir / "n45.dt2") == convertedByCommandLine(dir / "n45.dt1"));
    } else {
        EXPECT_EQ(seen, DialogLog{question(dir / "n45.dt2")});
        EXPECT_EQ(readFile(dir / "n45.dt2"), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), "Kept: " + dir / "n45.dt2");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, Overwrite,
                         ::testing::Values(OverwriteCase{"Yes", wxID_YES, true}, OverwriteCase{"No", wxID_NO, false},
                                           // Escape or the box's close button
                                           OverwriteCase{"Closed", wxID_CANCEL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged input is converted only after a Yes to a question that names
// the damage, and then its damage stays marked in the output.
TEST_F(Convert, DamagedInputIsConvertedOnlyAfterYes) {
    Bytes cell = syntheticCellBytes(level1Cell(3));
    // Flips one bit in the second record. A record here takes 2414 bytes: 8 of prefix, 1201
    // two-byte elevations and 4 of checksum. Offset 20 lies among the elevations and the stored
    // checksum is left alone, so the byte sum is off by 4.
    cell[3428 + 2414 + 20] ^= 0x04;
    writeFile(dir / "n45.dt1", cell);
    // Points into the cell's buffer, so the cell must not be resized while the message below is
    // built.
    const unsigned char* record = &cell[3428 + 2414];
    // The checksum is the record's last four bytes, at 2410, and covers the 2410 bytes before it.
    // Both numbers are computed from the damaged bytes, so the expected text follows the generated
    // cell.
    const std::string damageQuestion =
        "\"Confirm\" Yes/No default No warning: Input file is damaged!\n" + dir / "n45.dt1" +
        ": 1 damaged record: record 1: checksum " + std::to_string(dted::readBigEndian32(record + 2410)) +
        " where the bytes sum to " + std::to_string(dted::sumOfBytes(record, 2410)) + "\nConvert anyway?";

    EXPECT_EQ(run(dir / "n45.dt1", dir / "n45.dt2", {wxID_NO}), DialogLog{damageQuestion});
    EXPECT_TRUE(readFile(dir / "n45.dt2").empty());
    // An empty read could also come from an empty file; the listing proves that no output was
    // created.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"n45.dt1"});
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(),
              "Not converted: Input file is damaged! " + dir / "n45.dt1");

    // The same paths again: as the No left no output behind, the damage is the only thing asked
    // about.
    const DialogLog seen = run(dir / "n45.dt1", dir / "n45.dt2", {wxID_YES, wxID_OK});
    // Stops here if a box is lacking, since the next lines index the log.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], damageQuestion);
    EXPECT_EQ(seen[1], "\"Warning!\" OK warning: File written successfully\n" + dir / "n45.dt2" +
                           "\nThe output carries the damage marks: 1 damaged input record; the records made from "
                           "it carry checksums that do not verify.");
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(),
              "Written with damage marks: " + dir / "n45.dt2");
}

// What Return does in a shown GTK message box: it activates the box's
// default button. Answers the first box that comes up that way and says
// whether it had a default button; a box without one, and any later box,
// is closed instead, so that the test never waits for a key.
class PressReturnOnTheBox {
public:
    // The timer fires while the message box holds control in its own event loop, and it repeats,
    // so later boxes are found as well. The handler captures this, so the object must stay where
    // it was built.
    PressReturnOnTheBox() : timer_(&owner_) {
        owner_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { answerShownBoxes(); });
        timer_.Start(50);
    }
    bool pressed() const { return pressed_; }
    bool hadDefault() const { return hadDefault_; }
    int laterBoxes() const { return laterBoxes_; }

private:
    void answerShownBoxes() {
        // The list is the caller's to free, but the windows in it are not.
        GList* windows = gtk_window_list_toplevels();
        for (GList* entry = windows; entry; entry = entry->next) {
            GtkWidget* window = GTK_WIDGET(entry->data);
            if (!GTK_IS_MESSAGE_DIALOG(window) || !gtk_widget_get_mapped(window)) continue;
            // An answered box may stay mapped until the toolkit gets to it.
            if (!answered_.insert(window).second) continue;
            if (!pressed_) {
                pressed_ = true;
                // Returns whether anything was activated. If so, the box is already answered and
                // must not get the close response below as well.
                hadDefault_ = gtk_window_activate_default(GTK_WINDOW(window));
                if (hadDefault_) continue;
            } else {
                // A default of Yes would replace the file and bring up the success box, making
                // this 1.
                ++laterBoxes_;
            }
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_DELETE_EVENT);
        }
        g_list_free(windows);
    }

    // Must be declared before the timer, which holds its address: members are built in this order
    // and destroyed in reverse.
    wxEvtHandler owner_;
    wxTimer timer_;
    // Addresses only, compared and not dereferenced.
    std::set<GtkWidget*> answered_;
    bool pressed_ = false;
    bool hadDefault_ = false;
    int laterBoxes_ = 0;
};

// Fills the fields itself rather than through run(), whose hooked answers would take the place of
// the box that has to appear on screen.
TEST_F(Convert, ReturnOnTheShownOverwriteQuestionKeepsTheFile) {
    writeSyntheticCell(dir / "n45.dt1", level1Cell(3));
    writeFile(dir / "n45.dt2", {'o', 'l', 'd'});
    loadField()->SetValue(wxString::FromUTF8(dir / "n45.dt1"));
    saveField()->SetValue(wxString::FromUTF8(dir / "n45.dt2"));
    {
        ShowDialogsForReal shown;
        // Built before the click, which does not return until the box is closed. At the end of the
        // block it is destroyed first, which stops the timer.
        PressReturnOnTheBox returnKey;
        click(convertButton());
        EXPECT_TRUE(returnKey.pressed());
        EXPECT_TRUE(returnKey.hadDefault()) << "Return would do nothing";
        EXPECT_EQ(returnKey.laterBoxes(), 0) << "Return answered Yes: the file was replaced";
    }
    EXPECT_EQ(readFile(dir / "n45.dt2"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(frame()->GetStatusBar()->GetStatusText().utf8_string(), "Kept: " + dir / "n45.dt2");
}

}  // namespace
