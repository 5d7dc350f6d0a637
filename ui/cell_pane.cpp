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

constexpr int kSmallestPicture = 16;
// An enlarged picture is drawn whole, so its size is bounded: 4096 pixels
// on its longer side is a 48 MB bitmap at most.
constexpr int kLargestPicture = 4096;
constexpr double kWheelStep = 1.25;
const wxSize kCanvasMinimum(320, 320);
constexpr int kInfoMargin = 8;
constexpr int kLegendGap = 4;
// The ramp bar's width in lines of text.
constexpr int kRampBarLines = 4;

wxBitmap bitmapOf(const view::Image& picture) {
    wxImage image(picture.width, picture.height, false);
    std::memcpy(image.GetData(), picture.rgb.data(), picture.rgb.size());
    return wxBitmap(image);
}

// The longer side of the map that fits `room`.
int fittingLongerSide(int lines, int points, const wxSize& room) {
    const double scale = std::min(static_cast<double>(room.x) / lines, static_cast<double>(room.y) / points);
    return std::max(kSmallestPicture, static_cast<int>(std::max(lines, points) * scale));
}

wxColour colourOf(view::Rgb c) { return wxColour(c.r, c.g, c.b); }

}  // namespace

CellPane::CellPane(wxWindow* parent, const wxString& role)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, role), role_(role) {
    title_ = new wxStaticText(this, wxID_ANY, role);
    canvas_ =
        new wxWindow(this, wxID_ANY, wxDefaultPosition, kCanvasMinimum, wxFULL_REPAINT_ON_RESIZE, role + " picture");
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Every summary line shows without scrolling down; a line wider than the
    // pane scrolls sideways.
    info_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP, wxDefaultValidator, role + " info");
    info_->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    const int lineHeight = info_->GetCharHeight();
    const int lines = static_cast<int>(view::summaryLines(dted::CellSummary{}).size());
    info_->SetMinSize(
        wxSize(-1, lineHeight * (lines + 1) + kInfoMargin + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y)));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(title_, 0, wxALL, 4);
    column->Add(canvas_, 1, wxEXPAND | wxLEFT | wxRIGHT, 4);
    column->Add(info_, 0, wxEXPAND | wxALL, 4);
    SetSizer(column);

    canvas_->Bind(wxEVT_PAINT, &CellPane::OnPaint, this);
    canvas_->Bind(wxEVT_MOTION, &CellPane::OnMotion, this);
    canvas_->Bind(wxEVT_LEAVE_WINDOW, &CellPane::OnLeave, this);
    canvas_->Bind(wxEVT_MOUSEWHEEL, &CellPane::OnWheel, this);
    canvas_->Bind(wxEVT_LEFT_DOWN, &CellPane::OnDown, this);
    canvas_->Bind(wxEVT_LEFT_UP, &CellPane::OnUp, this);
    canvas_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

void CellPane::showCell(const std::string& path) {
    title_->SetLabel(role_ + ": " + harlune_ui::shownText(path));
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
    info_->SetValue(harlune_ui::shownText(view::alignedText(view::summaryLines(cell->summary))));
    cell_ = std::move(cell);
    message_.clear();
    zoom_ = 1;
    scroll_ = wxPoint();
    drawnFor_ = wxSize();
    canvas_->Refresh();
}

void CellPane::showMessage(const wxString& message) {
    cell_.reset();
    bitmap_ = wxNullBitmap;
    message_ = message;
    info_->SetValue(message);
    canvas_->Refresh();
}

wxString CellPane::infoText() const { return info_->GetValue(); }

std::optional<view::HeightRange> CellPane::ownRange() const {
    if (!cell_ || !cell_->summary.heights.hasHeights()) return std::nullopt;
    return view::HeightRange{cell_->summary.heights.minimum, cell_->summary.heights.maximum};
}

void CellPane::useRange(std::optional<view::HeightRange> range) {
    range_ = range;
    drawnFor_ = wxSize();
    canvas_->Refresh();
}

int CellPane::legendHeight() const { return 2 * canvas_->GetCharHeight() + 3 * kLegendGap; }

wxSize CellPane::mapRoom() const {
    const wxSize canvas = canvas_->GetClientSize();
    return {canvas.x, std::max(0, canvas.y - legendHeight())};
}

void CellPane::redrawPicture() {
    const wxSize room = mapRoom();
    if (!cell_ || room == drawnFor_) return;
    const dted::ElevationGrid& grid = cell_->grid;
    const int fitted = fittingLongerSide(grid.lines, grid.points, room);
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
        if (pictureSide <= roomSide) return (roomSide - pictureSide) / 2;
        return -std::clamp(scrolled, 0, pictureSide - roomSide);
    };
    return {place(room.x, bitmap_.GetWidth(), scroll_.x), place(room.y, bitmap_.GetHeight(), scroll_.y)};
}

void CellPane::zoomAt(const wxPoint& at, double factor) {
    if (!cell_) return;
    redrawPicture();
    const wxPoint before = pictureOrigin();
    // The spot under the pointer, as a share of the map.
    const double shareX = (at.x - before.x) / static_cast<double>(map_.width);
    const double shareY = (at.y - before.y) / static_cast<double>(map_.height);
    zoom_ = std::max(1.0, zoom_ * factor);
    drawnFor_ = wxSize();
    redrawPicture();
    scroll_ = wxPoint(static_cast<int>(shareX * map_.width) - at.x, static_cast<int>(shareY * map_.height) - at.y);
    scroll_ = -pictureOrigin();  // kept within the picture's edges
    canvas_->Refresh();
}

void CellPane::panBy(const wxSize& by) {
    scroll_ = -pictureOrigin() - wxPoint(by.x, by.y);
    scroll_ = -pictureOrigin();  // kept within the picture's edges
    canvas_->Refresh();
}

view::Picture CellPane::fullPicture() const { return view::drawCell(cell_->grid, cell_->summary, 0, range_); }

wxRect CellPane::mapRect() {
    redrawPicture();
    if (!cell_) return {};
    return {pictureOrigin(), wxSize(map_.width, map_.height)};
}

wxString CellPane::describePoint(const wxPoint& point) {
    const wxRect map = mapRect();
    if (!map.Contains(point) || point.y >= mapRoom().y) return wxEmptyString;
    const wxPoint at = point - map.GetTopLeft();
    const dted::ElevationGrid& grid = cell_->grid;
    const dted::CellSummary& s = cell_->summary;
    const view::Post post = view::postAtPixel(map_, grid.lines, grid.points, at.x, at.y);
    const short height = grid.at(post.line, post.point);
    std::string text = cell_->name + ": ";
    text += height == dted::kVoidElevation ? std::string("void") : std::to_string(height) + " m";
    if (s.originLat && s.originLon && s.latIntervalTenths && s.lonIntervalTenths) {
        const double lat = *s.originLat + post.point * *s.latIntervalTenths / 36000.0;
        const double lon = *s.originLon + post.line * *s.lonIntervalTenths / 36000.0;
        text += " at " + view::degreesText(lat, 'N', 'S') + ", " + view::degreesText(lon, 'E', 'W');
    }
    text += " (line " + std::to_string(post.line) + ", point " + std::to_string(post.point) + ")";
    const auto& damaged = s.damage.damaged;
    if (post.line < static_cast<int>(damaged.size()) && damaged[post.line]) text += ", damaged record";
    return harlune_ui::shownText(text);
}

wxRect CellPane::legendRect() {
    const wxRect map = mapRect();
    if (!cell_) return {};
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
    const wxSize drop(0, (line - swatch) / 2);
    dc.SetTextForeground(canvas_->GetForegroundColour());
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int x = 0; x < rampWidth; ++x) {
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
    const int steps = event.GetWheelRotation() / std::max(1, event.GetWheelDelta());
    if (steps != 0) zoomAt(event.GetPosition(), std::pow(kWheelStep, steps));
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        frame->SetStatusText(describePoint(event.GetPosition()));
    }
}

void CellPane::OnDown(wxMouseEvent& event) {
    dragFrom_ = event.GetPosition();
    if (!canvas_->HasCapture()) canvas_->CaptureMouse();
    event.Skip();
}

void CellPane::OnUp(wxMouseEvent& event) {
    if (canvas_->HasCapture()) canvas_->ReleaseMouse();
    event.Skip();
}

void CellPane::OnMotion(wxMouseEvent& event) {
    if (event.Dragging() && event.LeftIsDown()) {
        const wxPoint at = event.GetPosition();
        panBy(wxSize(at.x - dragFrom_.x, at.y - dragFrom_.y));
        dragFrom_ = at;
    }
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) {
        frame->SetStatusText(describePoint(event.GetPosition()));
    }
    event.Skip();
}

void CellPane::OnLeave(wxMouseEvent& event) {
    if (auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame)) frame->SetStatusText(wxEmptyString);
    event.Skip();
}
