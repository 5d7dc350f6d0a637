#include "gdal_source.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace make {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The block cache of each process: enough for a cell's strips of any source,
// small enough that a worker stays within its memory.
constexpr long long kBlockCacheBytes = 8 * 1024 * 1024;
// The approximate transformer's error allowance in source pixels, as gdalwarp's.
constexpr double kTransformError = 0.125;
// Positions sampled along each edge of a source to find its footprint.
constexpr int kEdgeSamples = 64;
constexpr double kFootMetres = 0.3048;
constexpr double kUsSurveyFootMetres = 1200.0 / 3937.0;
constexpr double kArcSecondsPerDegree = 3600;

std::string lastGdalError(const std::string& fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message && *message ? message : fallback;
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
    if (GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr)) {
        return dataset;
    }
    const char* prefix = endsWith(path, ".zip") ? "/vsizip/" : endsWith(path, ".gz") ? "/vsigzip/" : nullptr;
    if (!prefix) return nullptr;
    const std::string original = lastGdalError("");
    GDALDatasetH dataset =
        GDALOpenEx((prefix + path).c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr, nullptr);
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

std::string wgs84Wkt() {
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    char* wkt = nullptr;
    OSRExportToWkt(wgs84, &wkt);
    std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    OSRDestroySpatialReference(wgs84);
    return text;
}

const std::string& wgs84() {
    static const std::string wkt = wgs84Wkt();
    return wkt;
}

}  // namespace

void setUpGdal() {
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALSetCacheMax64(kBlockCacheBytes);
}

GdalSource::~GdalSource() {
    if (transformer_) GDALDestroyApproxTransformer(transformer_);
    if (dataset_) GDALClose(static_cast<GDALDatasetH>(dataset_));
}

std::unique_ptr<GdalSource> GdalSource::open(const std::string& path, int band, SourceRefusal& refusal) {
    std::unique_ptr<GdalSource> source(new GdalSource);
    source->path_ = path;
    source->dataset_ = openRaster(path);
    if (!source->dataset_) {
        refusal = {"Source could not be read", namedReason(path, lastGdalError("not a raster GDAL reads"))};
        return nullptr;
    }
    return source->prepare(band, refusal) ? std::move(source) : nullptr;
}

std::unique_ptr<GdalSource> GdalSource::mosaic(const std::vector<std::string>& paths, int band,
                                               SourceRefusal& refusal) {
    std::vector<const char*> names;
    for (const auto& path : paths) names.push_back(path.c_str());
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
    return source->prepare(1, refusal) ? std::move(source) : nullptr;
}

bool GdalSource::prepare(int band, SourceRefusal& refusal) {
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
    OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset);
    if (GDALGetGeoTransform(dataset, geoTransform_) != CE_None || !srs) {
        refusal = {"Source has no georeferencing", path_ + ": no geotransform and coordinate reference system"};
        return false;
    }
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    crs_ = wkt ? wkt : "";
    CPLFree(wkt);
    CPLErrorReset();
    void* test = GDALCreateGenImgProjTransformer3(crs_.c_str(), geoTransform_, wgs84().c_str(), nullptr);
    if (!test) {
        refusal = {"Source's coordinate reference system cannot be transformed to WGS 84",
                   path_ + ": " + lastGdalError("no transformation known")};
        return false;
    }
    GDALDestroyGenImgProjTransformer(test);
    GDALRasterBandH b = static_cast<GDALRasterBandH>(band_);
    int has = 0;
    noData_ = GDALGetRasterNoDataValue(b, &has);
    hasNoData_ = has != 0;
    const int maskFlags = GDALGetMaskFlags(b);
    masked_ = !(maskFlags & GMF_ALL_VALID) && !(maskFlags & GMF_NODATA);
    const double metres = metresPerUnit(b, srs);
    scale_ = GDALGetRasterScale(b, nullptr) * metres;
    offset_ = GDALGetRasterOffset(b, nullptr) * metres;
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
    SourceFacts facts{{180, 90, -180, -90}, 0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (!ok[i]) continue;
        facts.footprint.west = std::min(facts.footprint.west, x[i]);
        facts.footprint.east = std::max(facts.footprint.east, x[i]);
        facts.footprint.south = std::min(facts.footprint.south, y[i]);
        facts.footprint.north = std::max(facts.footprint.north, y[i]);
    }
    const double rows = std::max(1, height_ - 1);
    facts.spacingArcSeconds = (facts.footprint.north - facts.footprint.south) / rows * kArcSecondsPerDegree;
    return facts;
}

void* GdalSource::transformerFor(const CellGrid& grid) const {
    if (transformer_ && transformerCell_ == grid.cell && transformerLevel_ == grid.level) return transformer_;
    if (transformer_) GDALDestroyApproxTransformer(transformer_);
    // The cell as an image, one row per point from the south, one column
    // per longitude line, so that the approximate transformer interpolates
    // along a row of posts of one latitude.
    const double dx = grid.lonSpacing();
    const double dy = grid.latSpacing();
    const double cell[6] = {grid.cell.west - dx / 2, dx, 0, grid.cell.south - dy / 2, 0, dy};
    void* exact = GDALCreateGenImgProjTransformer3(wgs84().c_str(), cell, crs_.c_str(), geoTransform_);
    transformer_ = exact ? GDALCreateApproxTransformer(GDALGenImgProjTransform, exact, kTransformError) : nullptr;
    if (transformer_) GDALApproxTransformerOwnsSubtransformer(transformer_, TRUE);
    transformerCell_ = grid.cell;
    transformerLevel_ = grid.level;
    return transformer_;
}

void GdalSource::postPositions(const CellGrid& grid, int point, int first, int count, double* x, double* y) const {
    void* transformer = transformerFor(grid);
    z_.assign(static_cast<std::size_t>(count), 0);
    ok_.assign(static_cast<std::size_t>(count), 0);
    std::vector<double>& z = z_;
    std::vector<int>& ok = ok_;
    for (int k = 0; k < count; ++k) {
        x[k] = first + k + 0.5;
        y[k] = point + 0.5;
    }
    if (!transformer || !GDALApproxTransform(transformer, FALSE, count, x, y, z.data(), ok.data())) {
        std::fill(ok.begin(), ok.end(), 0);
    }
    for (int k = 0; k < count; ++k) {
        x[k] = ok[k] ? x[k] - 0.5 : kNaN;
        y[k] = ok[k] ? y[k] - 0.5 : kNaN;
    }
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
    const float noData = static_cast<float>(noData_);
    const float voidHeight = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) {
        const float v = heights[i];
        const bool isVoid = (hasNoData_ && v == noData) || (masked_ && mask[i] == 0);
        heights[i] = isVoid ? voidHeight : static_cast<float>(v * scale_ + offset_);
    }
    return true;
}

}  // namespace make
