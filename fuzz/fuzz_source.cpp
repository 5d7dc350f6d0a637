// Arbitrary bytes as a source of harlune-make, named as a GeoTIFF and as a
// VRT, inspected as a run inspects its sources before planning: the source
// confinement, GDAL's drivers behind it, the footprint and the cells it
// plans, and a few pixels read. A VRT beside it may use the GeoTIFF in its
// own folder; nothing may open a file in the folder beside that one, which
// an inotify watch tells.
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "make/cell_grid.h"
#include "make/gdal_source.h"
#include "make/source_confinement.h"
#include "scratch.h"

namespace {

using namespace fuzzing;

// A 2 × 2 Int16 GeoTIFF in WGS 84 at 10° E 45° N, one pixel a degree: what
// the fuzzer's VRTs reference, inside their folder and outside it.
void writeGeoTiff(const std::string& path) {
    GDALDatasetH made = GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), 2, 2, 1, GDT_Int16, nullptr);
    require(made != nullptr, "a GeoTIFF can be made");
    double geoTransform[6] = {10, 1, 0, 47, 0, -1};
    GDALSetGeoTransform(made, geoTransform);
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    GDALSetSpatialRef(made, wgs84);
    OSRDestroySpatialReference(wgs84);
    std::int16_t heights[4] = {100, 200, 300, 400};
    require(GDALRasterIO(GDALGetRasterBand(made, 1), GF_Write, 0, 0, 2, 2, heights, 2, 2, GDT_Int16, 0, 0) == CE_None,
            "a GeoTIFF takes its heights");
    GDALClose(made);
}

struct Scene {
    std::string inside;   // the sources' folder
    std::string outside;  // beside it: never reached without --trust-vrt
    int watch = -1;       // inotify, on `outside`

    Scene() {
        namespace fs = std::filesystem;
        inside = scratch() / "inside";
        outside = scratch() / "outside";
        fs::create_directories(inside);
        fs::create_directories(outside);
        make::setUpGdal();
        make::trustSources({});
        writeGeoTiff(inside + "/beside.tif");
        writeGeoTiff(outside + "/beside.tif");
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        require(watch >= 0 && ::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_ACCESS) >= 0,
                "the folder outside can be watched");
    }
    ~Scene() {
        ::close(watch);
        std::filesystem::remove_all(inside);
        std::filesystem::remove_all(outside);
    }

    bool outsideTouched() const {
        char events[4096];
        return ::read(watch, events, sizeof events) > 0;
    }
};

Scene& scene() {
    static Scene made;
    return made;
}

void inspect(const std::string& path) {
    make::SourceRefusal refusal;
    const auto source = make::GdalSource::open(path, {}, refusal);
    if (!source) {
        require(!refusal.message.empty() && !refusal.detail.empty(), "a refused source is said why, and named");
        return;
    }
    const make::SourceFacts facts = source->facts();
    const make::Bounds& box = facts.footprint;
    for (const make::CellId& cell : make::cellsMeeting(box)) {
        require(cell.south >= -90 && cell.south < 90 && cell.west >= -180 && cell.west < 180,
                "every planned cell lies on the globe");
    }
    std::vector<float> heights;
    std::string error;
    const int w = std::min(source->width(), 3), h = std::min(source->height(), 3);
    if (source->read(0, 0, w, h, heights, error)) {
        require(heights.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                "a read window holds one height a pixel");
    } else {
        require(!error.empty(), "a source that cannot be read says why");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Scene& s = scene();
    // Each input under names of its own: a run caches what it learnt of a
    // source by its name.
    static unsigned long runs = 0;
    ++runs;
    for (const char* extension : {".tif", ".vrt"}) {
        const std::string path = s.inside + "/source" + std::to_string(runs) + extension;
        writeBytes(path, Bytes(data, data + size));
        inspect(path);
        require(!s.outsideTouched(), "a source reaches no file outside its folder unless trusted");
        ::unlink(path.c_str());
        require(
            std::distance(std::filesystem::directory_iterator(s.inside), std::filesystem::directory_iterator()) == 1,
            "inspecting a source leaves no file beside it");
    }
    return 0;
}
