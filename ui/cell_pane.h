// One cell in the preview window: its name, its picture scaled to the room
// it has, and what it holds. The value under the pointer goes to the
// window's status bar.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <optional>
#include <string>

#include "dted/cell_summary.h"
#include "dted/elevation_grid.h"
#include "view/relief_picture.h"

class wxBoxSizer;
class wxDC;
class wxStaticText;
class wxTextCtrl;

class CellPane : public wxPanel {
public:
    // `role` names the pane ("Input", "Output") in its title and its window name.
    CellPane(wxWindow* parent, const wxString& role);

    // Reads the cell at `path` and shows it, or says why it cannot.
    void showCell(const std::string& path);
    // What the pane says instead of a cell.
    void showMessage(const wxString& message);

    bool hasCell() const { return cell_ != nullptr; }
    // The cell file's name without its folder.
    wxString cellName() const { return cell_ ? wxString::FromUTF8(cell_->name) : wxString(); }
    // The path the shown cell was read from; empty when none is shown.
    std::string cellPath() const { return cell_ ? cell_->path : std::string(); }
    // The cell's lowest and highest height; nothing without a cell or heights.
    std::optional<view::HeightRange> ownRange() const;
    // The heights the colour ramp spans: the cell's own unless one is given.
    void useRange(std::optional<view::HeightRange> range);
    const std::optional<view::HeightRange>& rampRange() const { return range_; }
    wxTextCtrl* info() const { return info_; }
    wxWindow* canvas() const { return canvas_; }
    wxString infoText() const;
    // The post under a point of the canvas as the status bar tells it; empty
    // off the map.
    wxString describePoint(const wxPoint& point);
    // Where the map lies on the canvas, and where its legend, drawn in the
    // window's own font, lies below it.
    wxRect mapRect();
    wxRect legendRect();
    // Paints what the canvas shows onto `dc`.
    void drawCanvas(wxDC& dc);
    // Enlarges the picture by `factor` (below 1 shrinks it, never below the
    // fitted size) keeping the spot under `at` where it is.
    void zoomAt(const wxPoint& at, double factor);
    // Moves an enlarged picture by `by` pixels.
    void panBy(const wxSize& by);
    // The cell's picture as harlune-info draws it, one pixel per post, over
    // the pane's colour ramp.
    view::Picture fullPicture() const;

private:
    struct LoadedCell {
        std::string path;
        std::string name;
        dted::ElevationGrid grid;
        dted::CellSummary summary;
    };

    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnDown(wxMouseEvent& event);
    void OnUp(wxMouseEvent& event);
    // Sets the text under or beside the map; `indent`: the column where
    // wrapped lines go on.
    void setInfo(const std::string& text, std::size_t indent);
    void arrange();
    void redrawPicture();
    void drawLegend(wxDC& dc);
    // The legend band's height, and the canvas's room above it for the map.
    int legendHeight() const;
    wxSize mapRoom() const;
    wxPoint pictureOrigin() const;

    wxString role_;
    wxStaticText* title_;
    wxWindow* canvas_;
    wxTextCtrl* info_;
    wxBoxSizer* body_;      // the canvas, and the info below or beside it
    std::string infoText_;  // unwrapped
    std::size_t infoIndent_ = 0;
    std::unique_ptr<LoadedCell> cell_;
    wxString message_;
    wxBitmap bitmap_;
    view::MapSize map_{0, 0};
    wxSize drawnFor_;
    std::optional<view::HeightRange> range_;
    double zoom_ = 1;   // 1: the picture fits the canvas
    wxPoint scroll_;    // the canvas's top-left corner within an enlarged picture
    wxPoint dragFrom_;  // the pointer at the last step of a drag
};
