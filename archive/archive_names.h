// Which names are archives the programs read into, and the folder each is
// taken to be; plain text work, for the cell search, which links no archive
// library.
#pragma once

#include <string>

namespace cell_archive {

// Whether the name is one of an archive the programs read into: .zip, .tar,
// .tar.gz (.tgz) or a single gzipped file (.gz), in any case.
bool isArchive(const std::string& path);

// Whether an entry's name is a cell's: DT0, DT1 or DT2 in any case.
bool isCellName(const std::string& name);

// A single gzipped file rather than an archive of several.
bool isGzippedFile(const std::string& path);

// The archive's name without its archive extension, the folder its cells are
// taken to be in: "tiles.zip" -> "tiles", "n45.dt1.gz" -> "n45.dt1".
std::string folderName(const std::string& path);

}  // namespace cell_archive
