// Sources reach only what the user named. harlune-make often runs on sources
// other people supply (shared storage, a cluster): by default no source
// reaches the network, and a VRT reads only files under its own folder and
// no raw bytes of any file. Each refusal names the reference.
#pragma once

#include <string>

namespace make {

struct SourceTrust {
    bool remote = false;  // --allow-remote-sources: /vsicurl/, /vsis3/, http:// and the like
    bool vrt = false;     // --trust-vrt: a VRT may read any file, raw bands included
};

// For the whole run; workers take it over.
void trustSources(SourceTrust trust);

// Why `path` may not be opened as a source under the run's trust: the
// reference refused and the reason; empty when it may. A VRT is read
// (bounded) and each file it references looked at in turn; one inside an
// archive (/vsizip/, /vsitar/, /vsigzip/, or what throughArchive names) may
// reference only its own folder inside the same archive. A file GDAL can
// read both as it is and through an archive must pass both ways.
std::string whySourceRefused(const std::string& path);

// The name GDAL reads a zipped or gzipped source through when it cannot read
// it as it is ("/vsizip/a.zip" for "a.zip"); empty for other names.
std::string throughArchive(const std::string& path);

}  // namespace make
