// GDAL reads an uncompressed GeoTIFF's rows straight into a window, but
// through C stdio with the file system's 4 KiB buffer: two or three read
// calls a row, some 12,500 for a 49 MB source, which took 27 ms where
// reading it in 64 KiB pieces took 8. GeoTIFF sources are opened through
// this read-only file system instead, which reads each request's rows with
// one call per run of rows lying end to end in the file, each row straight
// into its place.
#pragma once

#include <string>

namespace make {

// The name under which GDAL opens `path` through the row reader, which is
// installed the first time.
std::string rowReaderPath(const std::string& path);

// `text` with every row reader name turned back into the path it stands for.
std::string withoutRowReader(std::string text);

}  // namespace make
