#include "make/source_confinement.h"

#include <cpl_minixml.h>
#include <cpl_vsi.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <vector>

#include "files/file_access.h"

namespace make {

namespace {

namespace fs = std::filesystem;

SourceTrust trusted;

// A VRT larger than this is no hand-made mosaic description.
constexpr std::size_t kLongestVrt = 16 << 20;
// VRTs naming VRTs: deeper than this is a loop or an attack.
constexpr int kDeepestVrt = 8;

// GDAL's file systems and drivers that reach other machines.
const char* const kRemote[] = {"/vsicurl", "/vsis3",    "/vsigs",   "/vsiaz",      "/vsiadls",
                               "/vsioss",  "/vsiswift", "/vsihdfs", "/vsiwebhdfs", "://"};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isRemote(const std::string& path) {
    const std::string low = lowered(path);
    return std::any_of(std::begin(kRemote), std::end(kRemote),
                       [&](const char* marker) { return low.find(marker) != std::string::npos; });
}

const char* const kArchives[] = {"/vsizip/", "/vsitar/", "/vsigzip/", "/vsi7z/", "/vsirar/"};

// A raster in memory at an address GDAL is given reads whatever lies there.
bool isMemoryRaster(const std::string& path) { return lowered(path).rfind("mem:::", 0) == 0; }

// GDAL's file systems that read inside an archive (or a compressed file):
// a VRT there is read through them, and what it references is held to the
// VRT's own folder inside the same archive.
bool isInArchive(const std::string& path) {
    const std::string low = lowered(path);
    return std::any_of(std::begin(kArchives), std::end(kArchives),
                       [&](const char* prefix) { return low.rfind(prefix, 0) == 0; });
}

// Up to `most` bytes from the start of `path`, through GDAL for a file
// inside an archive; empty when it cannot be read.
std::string readStart(const std::string& path, std::size_t most) {
    std::string text(most, '\0');
    std::size_t got = 0;
    if (isInArchive(path)) {
        VSILFILE* file = VSIFOpenL(path.c_str(), "rb");
        if (!file) return "";
        got = VSIFReadL(text.data(), 1, most, file);
        VSIFCloseL(file);
    } else {
        const int fd = files::openForReading(path);
        if (fd < 0) return "";
        const ssize_t read = files::readFullyAt(fd, text.data(), most, 0);
        files::closeKeepingError(fd);
        got = read > 0 ? static_cast<std::size_t>(read) : 0;
    }
    text.resize(got);
    return text;
}

std::string readWhole(const std::string& path, std::string& why) {
    const char* const tooLong = ": a VRT that is not a regular file of at most 16 MiB";
    if (isInArchive(path)) {
        std::string text = readStart(path, kLongestVrt + 1);
        if (text.size() > kLongestVrt) why = path + tooLong;
        return text;
    }
    const int fd = files::openForReading(path);
    if (fd < 0) return "";  // GDAL says why when it opens the source
    const long long size = files::regularFileSize(fd);
    std::string text;
    if (size < 0 || static_cast<unsigned long long>(size) > kLongestVrt) {
        why = path + tooLong;
    } else {
        text.resize(static_cast<std::size_t>(size));
        if (files::readFullyAt(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) text.clear();
    }
    files::closeKeepingError(fd);
    return text;
}

// GDAL takes a file for a VRT by what it holds, whatever its name.
bool isVrt(const std::string& path) {
    return endsWith(lowered(path), ".vrt") || readStart(path, 1024).find("<VRTDataset") != std::string::npos;
}

std::string whyRefused(const std::string& path, int depth);

struct XmlFree {
    void operator()(CPLXMLNode* node) const { CPLDestroyXMLNode(node); }
};

// Every file the VRT at `path` references, checked in turn.
std::string whyVrtRefused(const std::string& path, const CPLXMLNode* node, int depth) {
    for (; node; node = node->psNext) {
        if (node->eType != CXT_Element) continue;
        const std::string name = node->pszValue;
        if (name == "VRTRasterBand" && std::string(CPLGetXMLValue(node, "subClass", "")) == "VRTRawRasterBand" &&
            !trusted.vrt) {
            return path + ": a raw band, which reads the bytes of any file; --trust-vrt opens it";
        }
        if (lowered(CPLGetXMLValue(node, "PixelFunctionLanguage", "")) == "python") {
            return path + ": a Python pixel function, which Harlune never runs";
        }
        if (name == "SourceFilename") {
            std::string referenced = CPLGetXMLValue(node, nullptr, "");
            const bool relative = std::string(CPLGetXMLValue(node, "relativeToVRT", "0")) == "1";
            const fs::path folder = fs::absolute(fs::path(path)).parent_path().lexically_normal();
            if (relative) referenced = (folder / referenced).string();
            if (isRemote(referenced) && !trusted.remote) {
                return path + ": references " + referenced + ", on the network; --allow-remote-sources opens it";
            }
            if (!trusted.vrt) {
                const fs::path inside =
                    fs::absolute(fs::path(referenced)).lexically_normal().lexically_relative(folder);
                // A VRT on disk reaches no other file system; one inside an
                // archive only its own folder there.
                if ((referenced.rfind("/vsi", 0) == 0 && !isInArchive(path)) || isMemoryRaster(referenced) ||
                    inside.empty() || *inside.begin() == "..") {
                    return path + ": references " + referenced + ", outside the VRT's own folder; --trust-vrt opens it";
                }
            }
            if (const std::string why = whyRefused(referenced, depth + 1); !why.empty()) return why;
        }
        if (const std::string why = whyVrtRefused(path, node->psChild, depth); !why.empty()) return why;
    }
    return "";
}

std::string whyRefused(const std::string& path, int depth) {
    if (isRemote(path) && !trusted.remote) return path + ": a source on the network; --allow-remote-sources opens it";
    if (isMemoryRaster(path)) return path + ": a raster at an address in memory";
    if (path.rfind('<', 0) == 0 && !trusted.vrt) return "a VRT given as text; --trust-vrt opens it";
    if (!isVrt(path) || (trusted.vrt && trusted.remote)) return "";
    if (depth > kDeepestVrt) return path + ": VRTs nested more than 8 deep";
    std::string why;
    const std::string text = readWhole(path, why);
    if (!why.empty() || text.empty()) return why;
    const std::unique_ptr<CPLXMLNode, XmlFree> root(CPLParseXMLString(text.c_str()));
    return root ? whyVrtRefused(path, root.get(), depth) : "";
}

}  // namespace

void trustSources(SourceTrust trust) { trusted = trust; }

std::string whySourceRefused(const std::string& path) {
    if (const std::string why = whyRefused(path, 0); !why.empty()) return why;
    const std::string archived = throughArchive(path);
    return archived.empty() ? "" : whyRefused(archived, 0);
}

std::string throughArchive(const std::string& path) {
    if (path.rfind("/vsi", 0) == 0) return "";
    return endsWith(path, ".zip") ? "/vsizip/" + path : endsWith(path, ".gz") ? "/vsigzip/" + path : "";
}

}  // namespace make
