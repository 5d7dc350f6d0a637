#include "make/gdal_source.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

#include "make/row_reader.h"
#include "make/source_confinement.h"

namespace make {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The block cache of each process: enough for a cell's strips of any source,
// small enough that a worker stays within its memory.
constexpr long long kBlockCacheBytes = 8 * 1024 * 1024;
// How far interpolated places of posts may lie from the exact ones, in
// source pixels: gdalwarp's allowance for its approximate transformer.
constexpr double kTransformError = 0.125;
// An affine way from a cell to a source must hold at every sample of a grid
// of this many intervals each way, to this many pixels: far below the
// on-centre test and the rounding of heights.
constexpr int kLinearSamples = 16;
constexpr double kLinearTolerance = 1e-7;
// Positions sampled along each edge of a source to find its footprint.
constexpr int kEdgeSamples = 64;
constexpr double kFootMetres = 0.3048;
constexpr double kUsSurveyFootMetres = 1200.0 / 3937.0;
constexpr double kArcSecondsPerDegree = 3600;

std::string lastGdalError(const std::string& fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? withoutRowReader(message) : fallback;
}

// "path: reason", where GDAL's own words may name the path already.
std::string namedReason(const std::string& path, const std::string& reason) {
    return reason.rfind(path + ":", 0) == 0 ? reason : path + ": " + reason;
}

bool endsWith(const std::string& text, const std::string& tail) {
    if (text.size() < tail.size()) return false;
    std::string end = text.substr(text.size() - tail.size());
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == tail;
}

GDALDatasetH openRaster(const std::string& path) {
    CPLErrorReset();
    // A GeoTIFF that the row reader cannot open is opened as GDAL opens it,
    // for GDAL's own reason when that fails too.
    if (path.rfind("/vsi", 0) != 0 && (endsWith(path, ".tif") || endsWith(path, ".tiff"))) {
        if (GDALDatasetH dataset = GDALOpenEx(rowReaderPath(path).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY,
                                              nullptr, nullptr, nullptr)) {
            return dataset;
        }
        CPLErrorReset();
    }
    if (GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr)) {
        return dataset;
    }
    const std::string archived = throughArchive(path);
    if (archived.empty()) return nullptr;
    const std::string original = lastGdalError("");
    GDALDatasetH dataset = GDALOpenEx(archived.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                                      nullptr, nullptr, nullptr);
    if (!dataset) CPLError(CE_Failure, CPLE_OpenFailed, "%s", original.c_str());
    return dataset;
}

// Metres per unit of the heights: from the band's unit, else from a vertical
// coordinate system; 1 when neither speaks of feet.
double metresPerUnit(GDALRasterBandH band, OGRSpatialReferenceH srs) {
    std::string unit = GDALGetRasterUnitType(band);
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (unit.find("us") != std::string::npos && (unit.find("ft") != std::string::npos || unit.find("foot") != std::string::npos ||
                                                 unit.find("feet") != std::string::npos)) {
        return kUsSurveyFootMetres;
    }
    if (unit == "ft" || unit == "foot" || unit == "feet" || unit == "international foot") return kFootMetres;
    if (srs && (OSRIsCompound(srs) || OSRIsVertical(srs))) {
        const double metres = OSRGetTargetLinearUnits(srs, "VERT_CS", nullptr);
        if (metres > 0) return metres;
    }
    return 1;
}

std::string wktOf(OGRSpatialReferenceH srs) {
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    return text;
}

std::string wgs84Wkt() {
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    std::string text = wktOf(wgs84);
    OSRDestroySpatialReference(wgs84);
    return text;
}

const std::string& wgs84() {
    static const std::string wkt = wgs84Wkt();
    return wkt;
}

// What keeps a geotransform from placing pixels anywhere: a value that is
// not a number, or pixels with no area; empty when it places them.
std::string geoTransformFault(const double* g) {
    if (!std::all_of(g, g + 6, [](double v) { return std::isfinite(v); })) {
        return "the geotransform holds a value that is not a finite number";
    }
    if (g[1] * g[5] - g[2] * g[4] == 0) return "the pixels have no area (a pixel size of 0)";
    return "";
}

// What of the georeferencing is missing, said as it is.
SourceRefusal noGeoreferencing(const std::string& path, bool geoTransform, bool crs) {
    const std::string missing = !geoTransform && !crs ? "no geotransform and no coordinate reference system"
                                : !geoTransform       ? "no geotransform"
                                                      : "no coordinate reference system";
    return {"Source has no georeferencing", path + ": " + missing};
}

// What a source's coordinate system gives, kept for the whole run under the
// source's names and band: workers are forked from the process that opened
// every source first, and GDAL searches PROJ's database again each time a
// coordinate system is asked for (a tenth of a worker's time for a UTM
// GeoTIFF made into one cell).
struct CrsFacts {
    std::string wkt;  // the horizontal part
    double metresPerUnit;
    VerticalReference vertical;
};

// What a coordinate system says the heights are above: a vertical system
// (of a compound one), the ellipsoid (a geographic system with heights), or
// nothing.
VerticalReference verticalReferenceOf(OGRSpatialReferenceH srs) {
    if (OSRIsCompound(srs) || OSRIsVertical(srs)) {
        const char* name = OSRGetAttrValue(srs, "VERT_CS", 0);
        const char* authority = OSRGetAuthorityName(srs, "VERT_CS");
        const char* code = OSRGetAuthorityCode(srs, "VERT_CS");
        const std::string crs = authority && code ? std::string(authority) + ":" + code : "";
        // "EGM2008 height" names the system; the surface is "EGM2008".
        std::string surface = name ? name : "a vertical system without a name";
        const std::string height = " height";
        if (surface.size() > height.size() &&
            surface.compare(surface.size() - height.size(), height.size(), height) == 0)
            surface.resize(surface.size() - height.size());
        return {VerticalReference::Kind::Crs, crs, surface};
    }
    if (OSRIsGeographic(srs) && OSRGetAxesCount(srs) == 3) {
        return {VerticalReference::Kind::Ellipsoid, "", "the ellipsoid"};
    }
    return {};
}

// The coordinate system without its heights: where pixels lie.
std::string horizontalWkt(OGRSpatialReferenceH srs) {
    OGRSpatialReferenceH horizontal = OSRClone(srs);
    OSRStripVertical(horizontal);
    if (OSRGetAxesCount(horizontal) == 3) OSRDemoteTo2D(horizontal, nullptr);
    std::string text = wktOf(horizontal);
    OSRDestroySpatialReference(horizontal);
    return text;
}

std::map<std::string, CrsFacts>& crsFactsSeen() {
    static std::map<std::string, CrsFacts> seen;
    return seen;
}

// The facts of the coordinate system of `dataset`, learnt and kept under
// `key`; none, with `refusal`, when it has none or none that reaches WGS 84.
const CrsFacts* learnCrs(GDALDatasetH dataset, GDALRasterBandH band, const double* geoTransform, const std::string& path,
                         const std::string& key, SourceRefusal& refusal) {
    OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset);
    if (!srs) {
        refusal = noGeoreferencing(path, true, false);
        return nullptr;
    }
    const std::string text = horizontalWkt(srs);
    CPLErrorReset();
    void* test = GDALCreateGenImgProjTransformer3(text.c_str(), geoTransform, wgs84().c_str(), nullptr);
    if (!test) {
        refusal = {"Source's coordinate reference system cannot be transformed to WGS 84",
                   path + ": " + lastGdalError("no transformation known")};
        return nullptr;
    }
    GDALDestroyGenImgProjTransformer(test);
    return &(crsFactsSeen()[key] = {text, metresPerUnit(band, srs), verticalReferenceOf(srs)});
}

}  // namespace

void setUpGdal() {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALSetCacheMax64(kBlockCacheBytes);
    // An uncompressed GeoTIFF's pixels read straight into the window instead
    // of through the block cache: one copy of the source fewer (a tenth of
    // the instructions of making a UTM GeoTIFF into a cell). GDAL falls back
    // to the cache wherever the layout does not allow it. (Mapping the file
    // instead was faster still for a Float32 source, but more than twice as
    // slow for an Int16 one, and its pages count against a worker's memory.)
    CPLSetConfigOption("GTIFF_DIRECT_IO", "YES");
    // A GeoTIFF's vertical keys say what its heights are above; GDAL leaves
    // them out of the coordinate system unless asked.
    CPLSetConfigOption("GTIFF_REPORT_COMPD_CS", "YES");
}

GdalSource::~GdalSource() {
    if (transformer_) GDALDestroyGenImgProjTransformer(transformer_);
    if (dataset_) GDALClose(static_cast<GDALDatasetH>(dataset_));
}

std::unique_ptr<GdalSource> GdalSource::open(const std::string& path, const SourceReading& reading,
                                             SourceRefusal& refusal) {
    if (const std::string why = whySourceRefused(path); !why.empty()) {
        refusal = {"Source refused: it reaches beyond what was named", why};
        return nullptr;
    }
    std::unique_ptr<GdalSource> source(new GdalSource);
    source->path_ = path;
    source->dataset_ = openRaster(path);
    if (!source->dataset_) {
        refusal = {"Source could not be read", namedReason(path, lastGdalError("not a raster GDAL reads"))};
        return nullptr;
    }
    return source->prepare(reading.band, reading.noData, path + "\n" + std::to_string(reading.band), refusal)
               ? std::move(source)
               : nullptr;
}

std::unique_ptr<GdalSource> GdalSource::mosaic(const std::vector<std::string>& paths, const SourceReading& reading,
                                               SourceRefusal& refusal) {
    const int band = reading.band;
    std::vector<const char*> names;
    for (const auto& path : paths) {
        if (const std::string why = whySourceRefused(path); !why.empty()) {
            refusal = {"Source refused: it reaches beyond what was named", why};
            return nullptr;
        }
        names.push_back(path.c_str());
    }
    // An alpha band marks where no source lies, whether or not the sources
    // have nodata; the finest resolution keeps every post of the finest.
    std::vector<std::string> words = {"-resolution", "highest", "-addalpha"};
    if (band > 0) words.insert(words.end(), {"-b", std::to_string(band)});
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    GDALBuildVRTOptions* options = GDALBuildVRTOptionsNew(argv.data(), nullptr);
    CPLErrorReset();
    GDALDatasetH vrt =
        GDALBuildVRT("", static_cast<int>(names.size()), nullptr, names.data(), options, nullptr);
    GDALBuildVRTOptionsFree(options);
    std::unique_ptr<GdalSource> source(new GdalSource);
    source->path_ = paths.front();
    source->dataset_ = vrt;
    if (!vrt) {
        refusal = {"Sources could not be put together", paths.front() + ": " + lastGdalError("GDAL refused the mosaic")};
        return nullptr;
    }
    std::string key;
    for (const auto& word : words) key += word + "\n";
    for (const auto& path : paths) key += path + "\n";
    return source->prepare(1, reading.noData, key, refusal) ? std::move(source) : nullptr;
}

bool GdalSource::prepare(int band, std::optional<double> declaredNoData, const std::string& key,
                         SourceRefusal& refusal) {
    GDALDatasetH dataset = static_cast<GDALDatasetH>(dataset_);
    const int bands = GDALGetRasterCount(dataset);
    const bool withAlpha = bands == 2 && GDALGetRasterColorInterpretation(GDALGetRasterBand(dataset, 2)) == GCI_AlphaBand;
    if (bands == 0) {
        refusal = {"Source holds no raster band", path_};
        return false;
    }
    if (band == 0 && bands > 1 && !withAlpha) {
        refusal = {"Source has " + std::to_string(bands) + " bands; choose one with --band N", path_};
        return false;
    }
    if (band > bands) {
        refusal = {"Source has no band " + std::to_string(band), path_ + ": " + std::to_string(bands) + " bands"};
        return false;
    }
    band_ = GDALGetRasterBand(dataset, band == 0 ? 1 : band);
    width_ = GDALGetRasterXSize(dataset);
    height_ = GDALGetRasterYSize(dataset);
    if (GDALGetGeoTransform(dataset, geoTransform_) != CE_None) {
        refusal = noGeoreferencing(path_, false, GDALGetSpatialRef(dataset) != nullptr);
        return false;
    }
    if (const std::string why = geoTransformFault(geoTransform_); !why.empty()) {
        refusal = {"Source's georeferencing places no pixel", path_ + ": " + why};
        return false;
    }
    const auto seen = crsFactsSeen().find(key);
    const CrsFacts* crs = seen != crsFactsSeen().end()
                              ? &seen->second
                              : learnCrs(dataset, static_cast<GDALRasterBandH>(band_), geoTransform_, path_, key, refusal);
    if (!crs) return false;
    crs_ = crs->wkt;
    vertical_ = crs->vertical;
    GDALRasterBandH b = static_cast<GDALRasterBandH>(band_);
    int has = 0;
    noData_ = GDALGetRasterNoDataValue(b, &has);
    hasNoData_ = has != 0;
    const int maskFlags = GDALGetMaskFlags(b);
    masked_ = !(maskFlags & GMF_ALL_VALID) && !(maskFlags & GMF_NODATA);
    // Heights are read as floats. A nodata value a float cannot hold (a
    // Float64 source's 1e-300) would match real heights that round alike
    // (0 m); GDAL's nodata mask compares at the source's own precision.
    if (hasNoData_ && !std::isnan(noData_) && static_cast<double>(static_cast<float>(noData_)) != noData_) {
        hasNoData_ = false;
        masked_ = true;
    }
    if (declaredNoData) declaredNoData_ = static_cast<float>(*declaredNoData);
    scale_ = GDALGetRasterScale(b, nullptr) * crs->metresPerUnit;
    offset_ = GDALGetRasterOffset(b, nullptr) * crs->metresPerUnit;
    return true;
}

SourceFacts GdalSource::facts() const {
    void* toWgs84 = GDALCreateGenImgProjTransformer3(crs_.c_str(), geoTransform_, wgs84().c_str(), nullptr);
    std::vector<double> x, y;
    for (int k = 0; k <= kEdgeSamples; ++k) {
        const double along = static_cast<double>(k) / kEdgeSamples;
        const double columns[] = {0.5 + along * (width_ - 1), 0.5 + along * (width_ - 1), 0.5, width_ - 0.5};
        const double rows[] = {0.5, height_ - 0.5, 0.5 + along * (height_ - 1), 0.5 + along * (height_ - 1)};
        x.insert(x.end(), columns, columns + 4);
        y.insert(y.end(), rows, rows + 4);
    }
    std::vector<double> z(x.size(), 0);
    std::vector<int> ok(x.size(), 0);
    GDALGenImgProjTransform(toWgs84, FALSE, static_cast<int>(x.size()), x.data(), y.data(), z.data(), ok.data());
    GDALDestroyGenImgProjTransformer(toWgs84);
    // Longitudes as GDAL gives them may jump by 360° where the source
    // crosses the antimeridian (a UTM zone 60 source from 179° E to 179° W):
    // the footprint is the narrower of the two ways round, from -180° to
    // 180° or from 0° to 360°.
    Bounds ways[2] = {{540, 90, -540, -90}, {540, 90, -540, -90}};
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!ok[i]) continue;
        const double lon = std::remainder(x[i], 360.0);
        const double lons[2] = {lon, lon < 0 ? lon + 360 : lon};
        for (int way = 0; way < 2; ++way) {
            ways[way].west = std::min(ways[way].west, lons[way]);
            ways[way].east = std::max(ways[way].east, lons[way]);
            ways[way].south = std::min(ways[way].south, y[i]);
            ways[way].north = std::max(ways[way].north, y[i]);
        }
    }
    SourceFacts facts{ways[0], 0};
    if (ways[1].east - ways[1].west < ways[0].east - ways[0].west) facts.footprint = ways[1];
    const double rows = std::max(1, height_ - 1);
    facts.spacingArcSeconds = (facts.footprint.north - facts.footprint.south) / rows * kArcSecondsPerDegree;
    return facts;
}

std::optional<LinearPlacement> GdalSource::linearPlacement(const CellGrid& grid) const {
    // The corners west and south fix the map; a grid of samples tests it.
    const int side = kLinearSamples + 1;
    std::vector<double> x, y;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            x.push_back(static_cast<double>(grid.lines - 1) * i / kLinearSamples);
            y.push_back(static_cast<double>(grid.points - 1) * j / kLinearSamples);
        }
    }
    const std::vector<double> lines = x, points = y;
    std::vector<int> ok(x.size(), 0);
    exactPlaces(grid, static_cast<int>(x.size()), x.data(), y.data(), ok.data());
    if (std::count(ok.begin(), ok.end(), 0) > 0) return std::nullopt;
    const std::size_t east = kLinearSamples, north = static_cast<std::size_t>(side) * kLinearSamples;
    const double lastLine = grid.lines - 1, lastPoint = grid.points - 1;
    const LinearPlacement placement{x[0], (x[east] - x[0]) / lastLine, (x[north] - x[0]) / lastPoint,
                                    y[0], (y[east] - y[0]) / lastLine, (y[north] - y[0]) / lastPoint};
    for (std::size_t k = 0; k < x.size(); ++k) {
        if (std::abs(placement.x(lines[k], points[k]) - x[k]) > kLinearTolerance ||
            std::abs(placement.y(lines[k], points[k]) - y[k]) > kLinearTolerance) {
            return std::nullopt;
        }
    }
    return placement;
}

// A source in geographic degrees takes longitudes as its own pixels run: a
// cell at 170° W lies at 190° E in a source from 180° to 360°.
int GdalSource::turnsToSource(CellId cell) const {
    if (!centreLongitude_) {
        void* toWgs84 = GDALCreateGenImgProjTransformer3(crs_.c_str(), geoTransform_, wgs84().c_str(), nullptr);
        double x = width_ / 2.0, y = height_ / 2.0, z = 0;
        int ok = 0;
        if (toWgs84) GDALGenImgProjTransform(toWgs84, FALSE, 1, &x, &y, &z, &ok);
        if (toWgs84) GDALDestroyGenImgProjTransformer(toWgs84);
        centreLongitude_ = ok && std::isfinite(x) ? x : 0;
    }
    return static_cast<int>(std::round((*centreLongitude_ - (cell.west + 0.5)) / 360));
}

void GdalSource::exactPlaces(const CellGrid& grid, int n, double* x, double* y, int* ok) const {
    if (!transformer_ || !(transformerCell_ == grid.cell)) {
        if (transformer_) GDALDestroyGenImgProjTransformer(transformer_);
        // The cell as an image whose pixel centres are the posts: line (x)
        // and point (y, from the south) at (line + 1/2, point + 1/2). The
        // level does not change the degrees, so one serves every level.
        const double cell[6] = {
            grid.cell.west + turnsToSource(grid.cell) * 360.0, 1, 0, static_cast<double>(grid.cell.south), 0, 1};
        transformer_ = GDALCreateGenImgProjTransformer3(wgs84().c_str(), cell, crs_.c_str(), geoTransform_);
        transformerCell_ = grid.cell;
    }
    const double dx = grid.lonSpacing();
    const double dy = grid.latSpacing();
    for (int k = 0; k < n; ++k) {
        x[k] *= dx;
        y[k] *= dy;
    }
    std::vector<double> z(static_cast<std::size_t>(n), 0);
    if (!transformer_ || !GDALGenImgProjTransform(transformer_, FALSE, n, x, y, z.data(), ok)) std::fill(ok, ok + n, 0);
    for (int k = 0; k < n; ++k) {
        x[k] -= 0.5;
        y[k] -= 0.5;
    }
}

const PostPlaces& GdalSource::placesFor(const CellGrid& grid) const {
    if (!places_ || !(placesCell_ == grid.cell) || placesLevel_ != grid.level) {
        places_ = std::make_unique<PostPlaces>(
            grid.lines, grid.points,
            [this, grid](int n, double* x, double* y, int* ok) { exactPlaces(grid, n, x, y, ok); }, kTransformError);
        placesCell_ = grid.cell;
        placesLevel_ = grid.level;
    }
    return *places_;
}

void GdalSource::postPositions(const CellGrid& grid, int point, int first, int count, double* x, double* y) const {
    placesFor(grid).row(point, first, count, x, y);
}

bool GdalSource::read(int x0, int y0, int w, int h, std::vector<float>& heights, std::string& error) const {
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    heights.resize(n);
    GDALRasterBandH band = static_cast<GDALRasterBandH>(band_);
    CPLErrorReset();
    if (GDALRasterIO(band, GF_Read, x0, y0, w, h, heights.data(), w, h, GDT_Float32, 0, 0) != CE_None) {
        error = namedReason(path_, lastGdalError("read failed"));
        return false;
    }
    std::vector<unsigned char> mask;
    if (masked_) {
        mask.resize(n);
        if (GDALRasterIO(GDALGetMaskBand(band), GF_Read, x0, y0, w, h, mask.data(), w, h, GDT_Byte, 0, 0) != CE_None) {
            error = namedReason(path_, lastGdalError("mask read failed"));
            return false;
        }
    }
    const float voidHeight = std::numeric_limits<float>::quiet_NaN();
    // Without a value of its own, the source's nodata stands in for the
    // declared one (and the other way round): one comparison serves both.
    const float noData = hasNoData_ ? static_cast<float>(noData_) : declaredNoData_.value_or(voidHeight);
    const float declared = declaredNoData_.value_or(noData);
    const bool anyNoData = hasNoData_ || declaredNoData_;
    if (!masked_ && scale_ == 1 && offset_ == 0) {
        // Heights in metres already: only the voids change.
        if (!anyNoData) return true;
        for (float& v : heights) v = (v == noData) | (v == declared) ? voidHeight : v;
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float v = heights[i];
        const bool isVoid = (anyNoData && (v == noData || v == declared)) || (masked_ && mask[i] == 0);
        heights[i] = isVoid ? voidHeight : static_cast<float>(v * scale_ + offset_);
    }
    return true;
}

SourceStamp stampOf(const std::string& path) {
    VSIStatBufL status{};
    if (VSIStatL(path.c_str(), &status) != 0) return {};
    return {static_cast<long long>(status.st_size), static_cast<long long>(status.st_mtime)};
}

}  // namespace make
