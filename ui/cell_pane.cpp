/*
 * Draws one elevation cell as a coloured map with a legend and a text summary, and lets the mouse
 * zoom, drag and read single posts. showCell fills cell_, from which the drawing and the readout
 * work; without it the pane shows message_. The bitmap is a cache that redrawPicture renews when
 * the room differs from drawnFor_, so a change of cell, zoom or range has to clear drawnFor_.
 * Scrolling goes through pictureOrigin, which keeps the picture within its edges.
 */
#include "ui/cell_pane.h"

#include <wx/dc.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "dted/header_store.h"
#include "ui/path_text.h"
#include "view/summary_lines.h"

namespace {

// The least length of the picture's longer side, so that a canvas with no room left still yields a
// valid bitmap.
constexpr int kSmallestPicture = 16;
// An enlarged picture is drawn whole, so its size is bounded: 4096 pixels
// on its longer side is a 48 MB bitmap at most.
constexpr int kLargestPicture = 4096;
constexpr double kWheelStep = 1.25;
const wxSize kCanvasMinimum(320, 320);
constexpr int kBorder = 4;
constexpr int kInfoMargin = 8;
// The widest the summary's lines go beside the map, in characters.
constexpr int kBesideColumns = 64;
constexpr int kLegendGap = 4;
// The ramp bar's width in lines of text.
constexpr int kRampBarLines = 4;

// wxImage keeps three bytes a pixel without padding, so the picture is copied as one block and
// must hold exactly 3 * width * height bytes. Clearing the image first is skipped because the copy
// covers it all.
wxBitmap bitmapOf(const view::Image& picture) {
    wxImage image(picture.width, picture.height, false);
    std::memcpy(image.GetData(), picture.rgb.data(), picture.rgb.size());
    return wxBitmap(image);
}

// The longer side of the map that fits `room`.
int fittingLongerSide(int lines, int points, const wxSize& room) {
    // Lines run across and points run up, and the tighter side decides. 100 lines by 200 points in
    // a room of 400 by 300 gives min(4, 1.5), so the longer side is 300.
    const double scale = std::min(static_cast<double>(room.x) / lines, static_cast<double>(room.y) / points);
    return std::max(kSmallestPicture, static_cast<int>(std::max(lines, points) * scale));
}

wxColour colourOf(view::Rgb c) { return wxColour(c.r, c.g, c.b); }

// Measured in characters, not pixels; arrange multiplies by the character size, which works
// because info_ has a fixed-width font.
struct TextExtent {
    int columns = 0;
    int lines = 0;
};

TextExtent extentOf(const std::string& text) {
    TextExtent extent;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline ends at the end of the text and still counts. "ab",
        // newline, "c" gives 2 columns and 2 lines; empty text gives none.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        extent.columns = std::max(extent.columns, static_cast<int>(end - at));
        ++extent.lines;
        at = end + 1;
    }
    return extent;
}

}  // namespace

CellPane::CellPane(wxWindow* parent, const wxString& role)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, role), role_(role) {
    title_ = new wxStaticText(this, wxID_ANY, role);
    // A new size moves the centred picture and the legend, so the whole canvas has to be
    // repainted, not just the part uncovered.
    canvas_ =
        new wxWindow(this, wxID_ANY, wxDefaultPosition, kCanvasMinimum, wxFULL_REPAINT_ON_RESIZE, role + " picture");
    // wxAutoBufferedPaintDC requires this style; it also stops the system from erasing the
    // background before each paint.
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Every summary line shows whole, without scrolling: the pane wraps the
    // lines itself (see arrange), keeping each value in its column.
    info_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP, wxDefaultValidator, role + " info");
    info_->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));

    body_ = new wxBoxSizer(wxVERTICAL);
    body_->Add(canvas_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    body_->Add(info_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(title_, 0, wxALL, kBorder);
    column->Add(body_, 1, wxEXPAND);
    SetSizer(column);
    // The panes share their window evenly, whatever each arranges inside.
    SetMinSize(kCanvasMinimum);
    // arrange sets the orientation and the summary's size first; skipping the event then lets the
    // sizer lay out the pane with them.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        arrange();
        event.Skip();
    });

    canvas_->Bind(wxEVT_PAINT, &CellPane::OnPaint, this);
    canvas_->Bind(wxEVT_MOTION, &CellPane::OnMotion, this);
    canvas_->Bind(wxEVT_LEAVE_WINDOW, &CellPane::OnLeave, this);
    canvas_->Bind(wxEVT_MOUSEWHEEL, &CellPane::OnWheel, this);
    canvas_->Bind(wxEVT_LEFT_DOWN, &CellPane::OnDown, this);
    canvas_->Bind(wxEVT_LEFT_UP, &CellPane::OnUp, this);
    // wxWidgets expects a window that captures the mouse to handle the loss of it, even when there
    // is nothing to do.
    canvas_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

void CellPane::showCell(const std::string& path) {
    title_->SetLabel(role_ + ": " + harlune_ui::shownText(path));
    // The reader leaves the cell in a shared store, from which gridFromStore and summarizeStore
    // take it below. No other cell may be read in between.
    const files::Result read = getDTEDData(path);
    if (!read.ok) {
        showMessage("This cell cannot be shown.\n" + harlune_ui::shownText(read.text()));
        return;
    }
    auto cell = std::make_unique<LoadedCell>();
    const auto slash = path.rfind('/');
    cell->path = path;
    cell->name = slash == std::string::npos ? path : path.substr(slash + 1);
    cell->grid = dted::gridFromStore();
    cell->summary = dted::summarizeStore(cell->grid);
    const std::vector<view::SummaryLine> lines = view::summaryLines(cell->summary);
    // Has to come before setInfo, because arrange weighs the new grid's shape when it chooses the
    // summary's place.
    cell_ = std::move(cell);
    setInfo(view::alignedText(lines), view::valueColumn(lines));
    message_.clear();
    // A new cell starts fitted and unscrolled. range_ is not reset, so the former range applies
    // until useRange is called.
    zoom_ = 1;
    scroll_ = wxPoint();
    drawnFor_ = wxSize();
    canvas_->Refresh();
}

// Dropping the cell also empties ownRange, mapRect and the readout, so nothing of the former cell
// can be queried.
void CellPane::showMessage(const wxString& message) {
    cell_.reset();
    bitmap_ = wxNullBitmap;
    message_ = message;
    setInfo(harlune_ui::pathBytes(message), 0);
    canvas_->Refresh();
}

void CellPane::setInfo(const std::string& text, std::size_t indent) {
    // The text is kept unwrapped, since each change of width wraps it afresh.
    infoText_ = text;
    infoIndent_ = indent;
    arrange();
    Layout();
}

// The summary goes below the map, wrapped to the pane's width, or beside
// it, wrapped to a column of its own, whichever leaves the map larger: a
// wide pane and a tall cell have room beside, two panes side by side seldom
// do.
void CellPane::arrange() {
    const int column = info_->GetCharWidth();
    const int line = info_->GetCharHeight();
    // Room for the text control's frame and margins, a scroll bar and a
    // spare column and line.
    const wxSize chrome(2 * column + kInfoMargin + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, info_),
                        line + kInfoMargin);
    // Across, the borders left and right of the canvas go; down, the title, the borders above and
    // below it and the one under the body.
    const wxSize room = GetClientSize() - wxSize(2 * kBorder, title_->GetBestSize().y + 3 * kBorder);
    const auto wrapped = [&](int columns) { return view::wrappedText(infoText_, std::max(1, columns), infoIndent_); };
    const auto sizeOf = [&](const std::string& text) {
        const TextExtent extent = extentOf(text);
        return wxSize(extent.columns * column, extent.lines * line) + chrome;
    };
    // In a very narrow pane this comes out at zero or less, and `wrapped` then raises it to one
    // column.
    const std::string below = wrapped((room.x - chrome.x) / column);
    const std::string beside = wrapped(kBesideColumns);
    const wxSize belowInfo = sizeOf(below);
    const wxSize besideInfo = sizeOf(beside);
    // The canvas's own borders are already off `room`; the 2 * kBorder here are those of the
    // summary beside it.
    const wxSize besideCanvas(room.x - besideInfo.x - 2 * kBorder, room.y);

    bool besideIt = false;
    // Beside is considered only when the whole summary fits the height and the canvas keeps its
    // minimum width. Without a cell there is no map to enlarge, so the text stays below.
    if (cell_ && besideInfo.y <= room.y && besideCanvas.x >= kCanvasMinimum.x) {
        // The map's area in a canvas of `canvas`, its legend beneath it.
        const auto mapArea = [&](const wxSize& canvas) {
            const int lines = cell_->grid.lines;
            const int points = cell_->grid.points;
            // A canvas lower than the legend would give a negative scale, and squaring it would
            // turn that into a seemingly large map.
            const double scale = std::max(0.0, std::min(static_cast<double>(canvas.x) / lines,
                                                        static_cast<double>(canvas.y - legendHeight()) / points));
            return scale * scale * lines * points;
        };
        // The comparison is strict, so equal areas leave the summary below.
        besideIt = mapArea(besideCanvas) > mapArea(wxSize(room.x, room.y - belowInfo.y - kBorder));
    }
    body_->SetOrientation(besideIt ? wxHORIZONTAL : wxVERTICAL);
    // Only the side the summary needs is fixed; -1 leaves the other to the sizer.
    info_->SetMinSize(besideIt ? wxSize(besideInfo.x, -1) : wxSize(-1, belowInfo.y));
    const wxString text = harlune_ui::shownText(besideIt ? beside : below);
    // Setting the same text again on every resize would lose the user's selection and position in
    // it.
    if (text != info_->GetValue()) info_->SetValue(text);
}

wxString CellPane::infoText() const { return info_->GetValue(); }

std::optional<view::HeightRange> CellPane::ownRange() const {
    // A cell whose posts are all void has no heights and so no range to share.
    if (!cell_ || !cell_->summary.heights.hasHeights()) return std::nullopt;
    return view::HeightRange{cell_->summary.heights.minimum, cell_->summary.heights.maximum};
}

void CellPane::useRange(std::optional<view::HeightRange> range) {
    range_ = range;
    // The room is unchanged, so without this the bitmap in the old colours would be kept.
    drawnFor_ = wxSize();
    canvas_->Refresh();
}

// Two rows of text with a gap above, between and below: characters 16 pixels high need 2 * 16 + 3
// * 4 = 44.
int CellPane::legendHeight() const { return 2 * canvas_->GetCharHeight() + 3 * kLegendGap; }

wxSize CellPane::mapRoom() const {
    const wxSize canvas = canvas_->GetClientSize();
    return {canvas.x, std::max(0, canvas.y - legendHeight())};
}

// Callers run this before they use bitmap_ or map_; it costs nothing while the room is the same
// and drawnFor_ has not been cleared.
void CellPane::redrawPicture() {
    const wxSize room = mapRoom();
    if (!cell_ || room == drawnFor_) return;
    const dted::ElevationGrid& grid = cell_->grid;
    const int fitted = fittingLongerSide(grid.lines, grid.points, room);
    // The cap never falls below the fitted size. A fitted side of 600 at zoom 10 stops at 4096,
    // while a room that needs 5000 still gets 5000.
    const int longerSide = std::min(static_cast<int>(fitted * zoom_), std::max(fitted, kLargestPicture));
    const view::Picture picture = view::drawCell(grid, cell_->summary, longerSide, range_, view::Legend::None);
    bitmap_ = bitmapOf(picture.image);
    map_ = picture.map;
    drawnFor_ = room;
}

// Centred while it fits; an enlarged picture scrolled, never past its edges.
wxPoint CellPane::pictureOrigin() const {
    const wxSize room = mapRoom();
    const auto place = [](int roomSide, int pictureSide, int scrolled) {
        // A picture of 300 in a room of 500 starts at 100. One of 800 scrolled by 400 is held to
        // 300 and starts at -300, its far edge on the room's edge.
        if (pictureSide <= roomSide) return (roomSide - pictureSide) / 2;
        return -std::clamp(scrolled, 0, pictureSide - roomSide);
    };
    return {place(room.x, bitmap_.GetWidth(), scroll_.x), place(room.y, bitmap_.GetHeight(), scroll_.y)};
}

void CellPane::zoomAt(const wxPoint& at, double factor) {
    if (!cell_) return;
    // Brings bitmap_ and map_ up to date with the present room, so that the shares below are taken
    // from the picture the pointer is on.
    redrawPicture();
    const wxPoint before = pictureOrigin();
    // The spot under the pointer, as a share of the map.
    const double shareX = (at.x - before.x) / static_cast<double>(map_.width);
    const double shareY = (at.y - before.y) / static_cast<double>(map_.height);
    // The fitted size is the smallest; zooming out stops there.
    zoom_ = std::max(1.0, zoom_ * factor);
    drawnFor_ = wxSize();
    redrawPicture();
    // Keeps the spot under the pointer. At x = 100 on a map 400 wide starting at 0 the share is
    // 0.25; at a width of 500 the spot lies at 125, so the scroll becomes 25.
    scroll_ = wxPoint(static_cast<int>(shareX * map_.width) - at.x, static_cast<int>(shareY * map_.height) - at.y);
    scroll_ = -pictureOrigin();  // kept within the picture's edges
    canvas_->Refresh();
}

void CellPane::panBy(const wxSize& by) {
    // Starts from the origin actually shown. A drag of 10 to the right lowers the scroll by 10, so
    // the picture follows the pointer.
    scroll_ = -pictureOrigin() - wxPoint(by.x, by.y);
    scroll_ = -pictureOrigin();  // kept within the picture's edges
    canvas_->Refresh();
}

// Ignores zoom and scroll but keeps the range, so its colours match the pane's. A cell must be
// loaded, because cell_ is used without a test.
view::Picture CellPane::fullPicture() const { return view::drawCell(cell_->grid, cell_->summary, 0, range_); }

wxRect CellPane::mapRect() {
    redrawPicture();
    if (!cell_) return {};
    return {pictureOrigin(), wxSize(map_.width, map_.height)};
}

wxString CellPane::describePoint(const wxPoint& point) {
    const wxRect map = mapRect();
    // An enlarged map continues underneath the legend, where no post is visible. Without a cell
    // the rectangle is empty and contains no point, so cell_ can be used from here on.
    if (!map.Contains(point) || point.y >= mapRoom().y) return wxEmptyString;
    const wxPoint at = point - map.GetTopLeft();
    const dted::ElevationGrid& grid = cell_->grid;
    const dted::CellSummary& s = cell_->summary;
    const view::Post post = view::postAtPixel(map_, grid.lines, grid.points, at.x, at.y);
    const short height = grid.at(post.line, post.point);
    std::string text = cell_->name + ": ";
    text += height == dted::kVoidElevation ? std::string("void") : std::to_string(height) + " m";
    // Any of the four values may be absent from a cell; the position is then given by line and
    // point only.
    if (s.originLat && s.originLon && s.latIntervalTenths && s.lonIntervalTenths) {
        // Intervals are in tenths of an arc second, 36000 to a degree. From 45 degrees with an
        // interval of 30, point 600 lies at 45 + 600 * 30 / 36000 = 45.5.
        const double lat = *s.originLat + post.point * *s.latIntervalTenths / 36000.0;
        const double lon = *s.originLon + post.line * *s.lonIntervalTenths / 36000.0;
        text += " at " + view::degreesText(lat, 'N', 'S') + ", " + view::degreesText(lon, 'E', 'W');
    }
    text += " (line " + std::to_string(post.line) + ", point " + std::to_string(post.point) + ")";
    const auto& damaged = s.damage.damaged;
    // The list of damaged records may be shorter than the grid; a line beyond its end counts as
    // undamaged.
    if (post.line < static_cast<int>(damaged.size()) && damaged[post.line]) text += ", damaged record";
    return harlune_ui::shownText(text);
}

wxRect CellPane::legendRect() {
    const wxRect map = mapRect();
    if (!cell_) return {};
    // Follows the lower edge of a small map but never goes below the strip mapRoom leaves free,
    // and stays at the left edge when the map is scrolled past it.
    const wxPoint at(std::max(map.x, 0), std::min(map.GetBottom() + 1, mapRoom().y));
    return {at, wxSize(canvas_->GetClientSize().x - at.x, legendHeight())};
}

void CellPane::drawLegend(wxDC& dc) {
    const wxRect band = legendRect();
    const int line = dc.GetCharHeight();
    const int swatch = line * 2 / 3;
    const int rampWidth = kRampBarLines * line;
    const wxPoint rowOne = band.GetTopLeft() + wxSize(kLegendGap, kLegendGap);
    const wxPoint rowTwo = rowOne + wxSize(0, line + kLegendGap);
    // Moves a swatch down by half the height it lacks, which centres it on its line of text.
    const wxSize drop(0, (line - swatch) / 2);
    dc.SetTextForeground(canvas_->GetForegroundColour());
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int x = 0; x < rampWidth; ++x) {
        // Dividing by rampWidth - 1 makes the last column exactly 1: with 64 columns, x runs from
        // 0 / 63 to 63 / 63, so both ends of the ramp are shown.
        dc.SetBrush(wxBrush(colourOf(view::rampColour(static_cast<double>(x) / (rampWidth - 1)))));
        dc.DrawRectangle(rowOne + drop + wxSize(x, 0), wxSize(1, swatch));
    }
    dc.DrawText(wxString::FromUTF8(view::rampRangeText(cell_->summary, range_)),
                rowOne + wxSize(rampWidth + line / 2, 0));
    wxPoint at = rowTwo;
    for (const auto& [colour, word] :
         {std::pair{view::kVoidColour, view::kVoidWord}, std::pair{view::kDamagedColour, view::kDamagedWord}}) {
        dc.SetBrush(wxBrush(colourOf(colour)));
        dc.DrawRectangle(at + drop, wxSize(swatch, swatch));
        const wxString text = wxString::FromUTF8(word);
        dc.DrawText(text, at + wxSize(swatch + line / 3, 0));
        // Moves past the swatch, its gap and the word, then one line height further, so words of
        // any length do not overlap.
        at.x += swatch + line / 3 + dc.GetTextExtent(text).x + line;
    }
}

void CellPane::drawCanvas(wxDC& dc) {
    redrawPicture();
    dc.SetFont(canvas_->GetFont());
    dc.SetBackground(wxBrush(canvas_->GetBackgroundColour()));
    dc.Clear();
    if (!cell_) {
        dc.DrawLabel(message_, wxRect(canvas_->GetClientSize()), wxALIGN_CENTER);
        return;
    }
    {
        // Keeps an enlarged picture out of the legend's strip. The clipping ends with this block,
        // before the legend is drawn.
        wxDCClipper clip(dc, wxRect(mapRoom()));
        dc.DrawBitmap(bitmap_, pictureOrigin());
    }
    drawLegend(dc);
}

void CellPane::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(canvas_);
    drawCanvas(dc);
}

void CellPane::OnWheel(wxMouseEvent& event) {
    // A turn of 120 with a delta of 120 is one step; less than a full step rounds to zero and does
    // not zoom. The lower bound of 1 avoids dividing by zero.
    const int steps = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
    // Steps backwards give a negative power, so one step back multiplies by 0.8 and undoes one
    // step forward.
    if (steps != 0) zoomAt(event.GetPosition(), std::pow(kWheelStep, steps));
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        frame->SetStatusText(describePoint(event.GetPosition()));
    }
}

void CellPane::OnDown(wxMouseEvent& event) {
    dragFrom_ = event.GetPosition();
    // Capturing the mouse keeps the drag going when the pointer leaves the canvas. The test
    // prevents a second capture that one release would not undo.
    if (!canvas_->HasCapture()) canvas_->CaptureMouse();
    event.Skip();
}

void CellPane::OnUp(wxMouseEvent& event) {
    // The capture may have been lost since the press, and releasing one that is not held is an
    // error in wxWidgets.
    if (canvas_->HasCapture()) canvas_->ReleaseMouse();
    event.Skip();
}

void CellPane::OnMotion(wxMouseEvent& event) {
    if (event.Dragging() && event.LeftIsDown()) {
        const wxPoint at = event.GetPosition();
        panBy(wxSize(at.x - dragFrom_.x, at.y - dragFrom_.y));
        // Each move is measured from the one before; measuring from the press would add the
        // earlier distance again every time.
        dragFrom_ = at;
    }
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        // Read after the pan, so the text names the post now under the pointer.
        frame->SetStatusText(describePoint(event.GetPosition()));
    }
    event.Skip();
}

void CellPane::OnLeave(wxMouseEvent& event) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) frame->SetStatusText(wxEmptyString);
    event.Skip();
}
