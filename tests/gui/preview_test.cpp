// View > Preview: the Load field's cell drawn north up with the value under
// the pointer in the status bar, the output beside it once it exists, and a
// plain message, not a crash, for a cell that cannot be read.
#include <wx/arrstr.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>

#include "cell_builder.h"
#include "dialog_answers.h"
#include "dted/byte_order.h"
#include "ui/cell_pane.h"
#include "ui/ids.h"
#include "ui/preview_frame.h"
#include "window_fixture.h"

namespace {

using testing_support::TempDir;

// A small Level 0 cell south-west of the origin, so that both signs of the
// coordinates show.
dted::SyntheticCell smallCell() {
    dted::SyntheticCell cell;
    cell.lonLines = 121;
    cell.latPoints = 121;
    cell.level = '0';
    cell.originLatDegrees = -12;
    cell.originLonDegrees = -48;
    return cell;
}

class Preview : public WindowTest {
protected:
    PreviewFrame* openPreview(const std::string& input, const std::string& output = "") {
        loadField()->SetValue(wxString::FromUTF8(input));
        saveField()->SetValue(wxString::FromUTF8(output));
        chooseMenu(ID_PREVIEW);
        auto* preview = wxDynamicCast(wxWindow::FindWindowByName(kPreviewFrameName, frame()), PreviewFrame);
        if (preview) waitUntil([&] { return preview->IsShownOnScreen(); });
        return preview;
    }

    // What the status bar says with the pointer at `point` of the pane's canvas.
    static std::string statusAt(PreviewFrame* preview, CellPane* pane, wxPoint point) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(point);
        motion.SetEventObject(pane->canvas());
        pane->canvas()->ProcessWindowEvent(motion);
        return preview->GetStatusBar()->GetStatusText().utf8_string();
    }

    TempDir dir;
};

struct PointerCase {
    const char* corner;
    bool east;
    bool south;
};

TEST_F(Preview, ShowsTheCellNorthUpWithTheValueUnderThePointer) {
    const dted::SyntheticCell cell = smallCell();
    testing_support::writeSyntheticCell(dir / "s12.dt0", cell);
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    CellPane* pane = preview->inputPane();
    ASSERT_TRUE(pane->hasCell());
    EXPECT_FALSE(preview->outputPane()->IsShown());
    EXPECT_NE(pane->infoText().Find("0 (DTED0), counts fit it"), wxNOT_FOUND) << pane->infoText();

    const wxRect map = pane->mapRect();
    ASSERT_GT(map.width, 0);
    // North-west, north-east, south-west and south-east corners of the map:
    // the post, its height and its coordinates (30" posts from 12 S, 48 W).
    const PointerCase corners[] = {{"north-west", false, false},
                                   {"north-east", true, false},
                                   {"south-west", false, true},
                                   {"south-east", true, true}};
    for (const auto& c : corners) {
        const wxPoint at(c.east ? map.GetRight() : map.GetLeft(), c.south ? map.GetBottom() : map.GetTop());
        const int line = c.east ? cell.lonLines - 1 : 0;
        const int point = c.south ? 0 : cell.latPoints - 1;
        char expected[160];
        std::snprintf(expected, sizeof expected, "s12.dt0: %d m at %.6f S, %.6f W (line %d, point %d)",
                      dted::syntheticElevation(cell, line, point), 12.0 - point / 120.0, 48.0 - line / 120.0, line,
                      point);
        EXPECT_EQ(statusAt(preview, pane, at), expected) << c.corner;
    }
    EXPECT_EQ(statusAt(preview, pane, map.GetBottomRight() + wxPoint(1, 1)), "") << "off the map";
}

TEST_F(Preview, RedrawsToFitWhenResized) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    const wxRect before = preview->inputPane()->mapRect();
    preview->SetSize(preview->GetSize() + wxSize(300, 300));
    ASSERT_TRUE(waitUntil([&] { return preview->inputPane()->mapRect().width > before.width; }))
        << before.width << " wide before and after";
    const wxRect after = preview->inputPane()->mapRect();
    EXPECT_EQ(after.width, after.height) << "a cell of 121 x 121 posts stays square";
    EXPECT_TRUE(wxRect(preview->inputPane()->canvas()->GetClientSize()).Contains(after));
}

TEST_F(Preview, ShowsTheOutputBesideTheInputOnceItExists) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    dted::SyntheticCell output = smallCell();
    output.voidPatch = false;
    testing_support::writeSyntheticCell(dir / "copy.dt0", output);
    PreviewFrame* preview = openPreview(dir / "s12.dt0", dir / "copy.dt0");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->outputPane()->IsShown());
    ASSERT_TRUE(preview->outputPane()->hasCell());
    EXPECT_NE(preview->inputPane()->infoText().Find("void posts"), wxNOT_FOUND);
    EXPECT_NE(preview->outputPane()->infoText().Find("void posts       0 (0.00 %)"), wxNOT_FOUND)
        << preview->outputPane()->infoText();

    // One ramp for both: a colour is one height in either pane.
    const auto in = preview->inputPane()->ownRange();
    const auto out = preview->outputPane()->ownRange();
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(preview->inputPane()->rampRange() && preview->outputPane()->rampRange());
    for (CellPane* pane : {preview->inputPane(), preview->outputPane()}) {
        EXPECT_EQ(pane->rampRange()->low, std::min(in->low, out->low));
        EXPECT_EQ(pane->rampRange()->high, std::max(in->high, out->high));
    }

    // Asked again with an output not yet written: the same window, output pane gone.
    EXPECT_EQ(openPreview(dir / "s12.dt0", dir / "later.dt0"), preview);
    EXPECT_FALSE(preview->outputPane()->IsShown());
}

// The wheel enlarges the picture about the pointer, and dragging moves it;
// the status bar still names the post under the pointer.
TEST_F(Preview, WheelZoomsAboutThePointerAndDraggingPans) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    CellPane* pane = preview->inputPane();
    const wxRect fitted = pane->mapRect();
    // Near the middle, where the enlarged picture need not stop at its edge.
    const wxPoint at = fitted.GetTopLeft() + wxSize(fitted.width / 2, fitted.height / 2);
    const std::string before = statusAt(preview, pane, at);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(at);
    wheel.m_wheelRotation = 8 * 120;
    wheel.m_wheelDelta = 120;
    pane->canvas()->ProcessWindowEvent(wheel);
    EXPECT_GT(pane->mapRect().width, 5 * fitted.width);
    ASSERT_GT(pane->mapRect().width, pane->canvas()->GetClientSize().x + 80) << "wider than the pane";
    EXPECT_EQ(statusAt(preview, pane, at), before) << "the post under the pointer stays there";
    EXPECT_TRUE(wxRect(pane->canvas()->GetClientSize()).Contains(pane->legendRect())) << "the legend stays in view";

    const std::string right = statusAt(preview, pane, at + wxSize(40, 0));
    const auto mouse = [&](wxEventType type, wxPoint point, bool down) {
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.m_leftDown = down;
        pane->canvas()->ProcessWindowEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, at + wxSize(40, 0), true);
    mouse(wxEVT_MOTION, at, true);
    mouse(wxEVT_LEFT_UP, at, false);
    EXPECT_EQ(statusAt(preview, pane, at), right) << "dragged 40 pixels west";

    wheel.m_wheelRotation = -40 * 120;
    pane->canvas()->ProcessWindowEvent(wheel);
    EXPECT_EQ(pane->mapRect(), fitted) << "never smaller than fitted";
}

// The legend lies under the map, inside the canvas, in the window's own
// font: its range text is as tall as that font's digits, not a few pixels.
TEST_F(Preview, DrawsTheLegendBelowTheMapInTheWindowsFont) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    CellPane* pane = preview->inputPane();
    const wxRect map = pane->mapRect();
    const wxRect legend = pane->legendRect();
    EXPECT_GT(legend.y, map.GetBottom());
    ASSERT_TRUE(wxRect(pane->canvas()->GetClientSize()).Contains(legend));

    wxBitmap canvas(pane->canvas()->GetClientSize());
    {
        wxMemoryDC dc(canvas);
        pane->drawCanvas(dc);
    }
    const wxImage image = canvas.ConvertToImage();
    const auto isInk = [&](int x, int y) {
        return 0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) + 0.114 * image.GetBlue(x, y) < 100;
    };
    int first = legend.GetBottom();
    int last = legend.y;
    for (int y = legend.y; y < legend.y + legend.height / 2; ++y) {
        for (int x = legend.x; x < legend.GetRight(); ++x) {
            if (isInk(x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        }
    }
    EXPECT_GE(last - first + 1, pane->canvas()->GetCharHeight() / 2) << "the range's text";
}

// File > Save input picture: the cell one pixel per post, as harlune-info
// draws it, where the user says.
TEST_F(Preview, SavesThePicture) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    DialogLog seen;
    answering(
        [&] {
            wxCommandEvent save(wxEVT_MENU, PreviewFrame::kSaveInputPicture);
            preview->ProcessWindowEvent(save);
        },
        AnswerDialog(&seen, wxString::FromUTF8(dir / "s12.png")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("save \"Save Picture\"", 0), 0u) << seen[0];
    const testing_support::Bytes png = testing_support::readFile(dir / "s12.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(dted::readBigEndian32(&png[20]), 121u + view::legendHeight(121)) << "one pixel per post";
    EXPECT_EQ(preview->GetStatusBar()->GetStatusText().utf8_string(), "Picture written: " + dir / "s12.png");
}

// Every summary line shows without scrolling.
TEST_F(Preview, ShowsEverySummaryLine) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    PreviewFrame* preview = openPreview(dir / "s12.dt0");
    ASSERT_NE(preview, nullptr);
    wxTextCtrl* info = preview->inputPane()->info();
    const int lines = info->GetNumberOfLines();
    ASSERT_GT(lines, 8);
    EXPECT_GE(info->GetClientSize().y, (lines - 1) * info->GetCharHeight()) << lines << " lines";
}

// No summary line is cut at the pane's edge: a line too long for the pane
// goes on below, in its value's column. Two panes side by side each have
// half the room of one.
TEST_F(Preview, CutsNoSummaryLine) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    testing_support::writeSyntheticCell(dir / "copy.dt0", smallCell());
    for (const char* output : {"", "copy.dt0"}) {
        PreviewFrame* preview = openPreview(dir / "s12.dt0", *output ? dir / output : "");
        ASSERT_NE(preview, nullptr);
        for (CellPane* pane : {preview->inputPane(), preview->outputPane()}) {
            if (!pane->IsShown()) continue;
            wxTextCtrl* info = pane->info();
            const wxString text = pane->infoText();
            EXPECT_NE(text.Find("south-west corner)"), wxNOT_FOUND) << "the origin whole: " << text;
            for (const wxString& line : wxSplit(text, '\n', '\0')) {
                EXPECT_LT(info->GetTextExtent(line).x, info->GetClientSize().x) << output << ": " << line;
            }
        }
    }
}

struct RoomCase {
    const char* name;
    int lines;
    int points;
    bool output;
    double share;  // of the window's client height, the map's longer side at least
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class MapRoom : public Preview, public ::testing::WithParamInterface<RoomCase> {};

// The map takes the room the window has, in the cell's own proportions,
// the summary beside it or below it as leaves the map larger.
TEST_P(MapRoom, TakesTheRoomItHasInTheCellsProportions) {
    const RoomCase& c = GetParam();
    dted::SyntheticCell cell = smallCell();
    cell.lonLines = c.lines;
    cell.latPoints = c.points;
    testing_support::writeSyntheticCell(dir / "s12.dt0", cell);
    testing_support::writeSyntheticCell(dir / "copy.dt0", cell);
    PreviewFrame* preview = openPreview(dir / "s12.dt0", c.output ? dir / "copy.dt0" : "");
    ASSERT_NE(preview, nullptr);
    const wxRect map = preview->inputPane()->mapRect();
    EXPECT_GE(std::max(map.width, map.height), c.share * preview->GetClientSize().y)
        << map.width << " x " << map.height << " in " << preview->GetClientSize().x << " x "
        << preview->GetClientSize().y;
    EXPECT_NEAR(static_cast<double>(map.width) / map.height, static_cast<double>(c.lines) / c.points, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Cells, MapRoom,
                         ::testing::Values(RoomCase{"TallAlone", 61, 121, false, 0.7},
                                           RoomCase{"SquareAlone", 121, 121, false, 0.6},
                                           RoomCase{"TallBesideItsOutput", 61, 121, true, 0.4},
                                           RoomCase{"SquareBesideItsOutput", 121, 121, true, 0.4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl+W and Escape close the preview, pressed for real.
TEST_F(Preview, CtrlWAndEscapeCloseIt) {
    testing_support::writeSyntheticCell(dir / "s12.dt0", smallCell());
    for (const auto& [key, modifiers] : {std::pair<int, int>{'w', wxMOD_CONTROL}, {WXK_ESCAPE, wxMOD_NONE}}) {
        PreviewFrame* preview = openPreview(dir / "s12.dt0");
        ASSERT_NE(preview, nullptr);
        preview->inputPane()->canvas()->SetFocus();
        ASSERT_TRUE(waitUntil([&] { return wxWindow::FindFocus() == preview->inputPane()->canvas(); }));
        wxUIActionSimulator keys;
        keys.Char(key, modifiers);
        EXPECT_TRUE(waitUntil([&] { return wxWindow::FindWindowByName(kPreviewFrameName, frame()) == nullptr; }))
            << key;
    }
}

struct UnreadableCase {
    const char* name;
    testing_support::Bytes content;  // empty: no file at all
    const char* says;
};

TEST_F(Preview, SaysWhyACellCannotBeShown) {
    const UnreadableCase cases[] = {
        {"missing", {}, "File could not be opened"},
        {"not a cell", testing_support::Bytes(4000, 'x'), "Input file is not a DTED cell!"},
        {"cut short", testing_support::Bytes(100, '0'), "Input file is too short!"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "bad.dt1";
        std::remove(path.c_str());
        if (!c.content.empty()) testing_support::writeFile(path, c.content);
        PreviewFrame* preview = openPreview(path);
        ASSERT_NE(preview, nullptr) << c.name;
        CellPane* pane = preview->inputPane();
        EXPECT_FALSE(pane->hasCell()) << c.name;
        EXPECT_NE(pane->infoText().Find("This cell cannot be shown."), wxNOT_FOUND) << c.name;
        EXPECT_NE(pane->infoText().Find(c.says), wxNOT_FOUND) << c.name << ": " << pane->infoText();
        EXPECT_EQ(statusAt(preview, pane, wxPoint(10, 10)), "") << c.name;
        pane->canvas()->Update();
    }
    PreviewFrame* preview = openPreview("");
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->inputPane()->infoText().Find("No cell is named in the Load field."), wxNOT_FOUND);
}

}  // namespace
