// Arbitrary bytes as an archive (zip, tar, gzipped tar) and as a gzipped
// cell, listed and unpacked as the batch does: the entry-name rules, the
// size and count limits, and libarchive beneath them.
#include <unistd.h>

#include <cstdint>
#include <optional>

#include "archive/cell_archive.h"
#include "dted/dted_layout.h"
#include "scratch.h"

namespace {

using namespace fuzzing;
using cell_archive::ArchiveReader;

// The first is read as any archive, whatever its format; the second only as
// one gzipped file.
constexpr const char* kNames[] = {"delivery.zip", "n45.dt1.gz"};

Bytes bytesOf(int fd) {
    Bytes bytes;
    unsigned char piece[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, piece, sizeof piece)) > 0) bytes.insert(bytes.end(), piece, piece + got);
    require(got == 0, "an unpacked entry can be read back");
    return bytes;
}

// Whether a name taken for a path under the output folder stays there.
bool staysInside(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// A cell as the lister found it.
struct Listed {
    int index;
    std::int64_t headerAt;
};

// What one unpacker made of each listed cell: its bytes, or none.
using Unpacked = std::vector<std::optional<Bytes>>;

// The listed cells unpacked as one worker of `workers` whose turn is
// `turn` takes them: its own in order, passing over the rest.
void unpackTurn(const std::string& path, const std::vector<Listed>& listed, std::size_t workers, std::size_t turn,
                Unpacked& unpacked) {
    cell_archive::EntryUnpacker unpacker;
    for (std::size_t k = turn; k < listed.size(); k += workers) {
        const int fd = unpacker.unpack(path, listed[k].index, listed[k].headerAt);
        if (fd < 0) {
            require(!unpacker.failure().empty(), "an entry that cannot be unpacked is said why");
            continue;
        }
        require(::lseek(fd, 0, SEEK_SET) == 0, "an unpacked entry can be read from its start");
        unpacked[k] = bytesOf(fd);
        require(unpacked[k]->size() <= dted::kLongestCellFile, "no entry is unpacked past the longest cell file");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* fileName : kNames) {
        const std::string path = scratch() / fileName;
        writeBytes(path, Bytes(data, data + size));
        // The listing, as the batch's cell search makes it.
        std::vector<Listed> listed;
        {
            ArchiveReader reader(path);
            std::string name;
            for (int index = 0;; ++index) {
                const auto next = reader.next(name);
                if (next == ArchiveReader::Next::End) break;
                require(next == ArchiveReader::Next::Cell || !reader.failure().empty(),
                        "a refused entry or an unreadable archive is said why");
                if (next == ArchiveReader::Next::Failed) break;
                if (next == ArchiveReader::Next::Refused) continue;
                require(staysInside(name), "a cell's name is a path inside the output folder");
                require(cell_archive::isCellName(name), "only cells are listed");
                listed.push_back({index, reader.headerAt()});
            }
        }
        // Under -j 1 one worker takes every cell in order; under -j 2 each
        // takes every other one and passes over the rest: what a cell holds
        // never depends on who takes it, damaged zips whose stated sizes lie
        // included.
        Unpacked alone(listed.size()), shared(listed.size());
        unpackTurn(path, listed, 1, 0, alone);
        unpackTurn(path, listed, 2, 0, shared);
        unpackTurn(path, listed, 2, 1, shared);
        require(alone == shared, "each cell holds the same bytes whichever worker unpacks it");
        ::unlink(path.c_str());
        require(scratch().entries().empty(), "reading an archive leaves no file behind");
    }
    return 0;
}
