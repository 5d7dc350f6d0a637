// A source elevation model opened through GDAL: one band of heights, its
// voids, its unit, and the way from a cell's posts to its pixels.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "make/cell_grid.h"
#include "make/post_places.h"
#include "make/vertical_datum.h"

namespace make {

// Why a source cannot be used: a message and a detail naming the file.
struct SourceRefusal {
    std::string message;
    std::string detail;
};

// Where a cell's posts lie in a source whose pixel grid is an affine image of
// the cell's (a source in geographic WGS 84): post (line, point) at pixel
// coordinates x = x0 + line * xPerLine + point * xPerPoint, and so for y,
// pixel (i, j)'s centre at (i, j).
struct LinearPlacement {
    double x0, xPerLine, xPerPoint;
    double y0, yPerLine, yPerPoint;

    double x(double line, double point) const { return x0 + line * xPerLine + point * xPerPoint; }
    double y(double line, double point) const { return y0 + line * yPerLine + point * yPerPoint; }
};

// How each source is read: which band, and a value the user declares void
// where the source itself does not (a fill value such as -32000).
struct SourceReading {
    int band = 0;  // 0: the only one
    std::optional<double> noData;
};

struct SourceFacts {
    Bounds footprint;          // degrees of WGS 84 spanned by the pixel centres
    double spacingArcSeconds;  // north-south pixel spacing
};

class GdalSource {
public:
    ~GdalSource();
    GdalSource(const GdalSource&) = delete;
    GdalSource& operator=(const GdalSource&) = delete;

    // Opens `path` (a name ending in .zip or .gz through GDAL's virtual file
    // systems when GDAL does not read it as it is) and the band `reading`
    // names, or says why not in `refusal`.
    static std::unique_ptr<GdalSource> open(const std::string& path, const SourceReading& reading,
                                            SourceRefusal& refusal);
    // One virtual mosaic of sources in one coordinate system and of one band.
    static std::unique_ptr<GdalSource> mosaic(const std::vector<std::string>& paths, const SourceReading& reading,
                                              SourceRefusal& refusal);

    const std::string& path() const { return path_; }
    const std::string& crs() const { return crs_; }  // without heights
    const VerticalReference& vertical() const { return vertical_; }
    int width() const { return width_; }
    int height() const { return height_; }
    SourceFacts facts() const;

    // Where the posts of `grid` at point `point` of lines `first` on, `count`
    // of them, lie in the source: pixel coordinates, pixel (i, j)'s centre at
    // (i, j); NaN where the position cannot be worked out.
    void postPositions(const CellGrid& grid, int point, int first, int count, double* x, double* y) const;

    // The same places as plain arithmetic, when the way from the cell to
    // the source is affine everywhere in the cell; none otherwise.
    std::optional<LinearPlacement> linearPlacement(const CellGrid& grid) const;

    // Heights in metres of the pixels [x0, x0 + w) × [y0, y0 + h), row after
    // row, NaN where void (nodata, NaN, masked). False, with `error`, when the
    // source cannot be read there.
    bool read(int x0, int y0, int w, int h, std::vector<float>& heights, std::string& error) const;

private:
    GdalSource() = default;
    // `key` names the source and band among every source of the run.
    bool prepare(int band, std::optional<double> declaredNoData, const std::string& key, SourceRefusal& refusal);
    // Whole turns of 360° from `cell`'s longitudes to the source's own.
    int turnsToSource(CellId cell) const;
    // The exact way from posts (line, point) of `grid` to pixel places.
    void exactPlaces(const CellGrid& grid, int n, double* x, double* y, int* ok) const;
    const PostPlaces& placesFor(const CellGrid& grid) const;

    std::string path_;
    void* dataset_ = nullptr;  // GDALDatasetH
    void* band_ = nullptr;     // GDALRasterBandH
    std::string crs_;
    VerticalReference vertical_;
    double geoTransform_[6] = {};
    int width_ = 0;
    int height_ = 0;
    bool hasNoData_ = false;
    double noData_ = 0;
    std::optional<float> declaredNoData_;  // --source-nodata, as read from the file
    bool masked_ = false;  // a mask band beyond nodata: alpha or an internal mask
    double scale_ = 1;      // to metres, the source's scale and feet included
    double offset_ = 0;
    mutable std::optional<double> centreLongitude_;  // of the middle pixel, as GDAL gives it
    mutable void* transformer_ = nullptr;  // for the cell last asked about
    mutable CellId transformerCell_{-999, -999};
    mutable std::unique_ptr<PostPlaces> places_;  // for the cell and level last asked about
    mutable CellId placesCell_{-999, -999};
    mutable int placesLevel_ = -1;
};

// A source's size and modification time as GDAL's file systems see them
// (network ones too), to tell a source changed since it was looked at.
struct SourceStamp {
    long long size = -1;     // -1: not a file GDAL can look at (a driver's own name)
    long long modified = 0;  // seconds since 1970
    bool operator==(const SourceStamp& other) const { return size == other.size && modified == other.modified; }
};
SourceStamp stampOf(const std::string& path);

// Sets GDAL up for this program: every driver, errors kept for the messages
// instead of printed, and a block cache of bounded size.
void setUpGdal();

}  // namespace make
