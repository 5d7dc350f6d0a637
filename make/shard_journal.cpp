/*
 * Keeps an append-only journal of JSON lines for one shard of a run. Opening it makes the folder,
 * opens the shard's file and writes a line describing the run; each recorded event of a cell then
 * adds a timed line. The result of the last append is kept between calls, so open comes before
 * record.
 */
#include "make/shard_journal.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "batch/json_text.h"
#include "files/messages.h"

namespace make {

namespace fs = std::filesystem;

// Shard 3 of 16 gives "shard-0003-of-0016.jsonl"; numbers above 9999 just take more digits.
std::string journalName(int shard, int shards) {
    char name[64];
    std::snprintf(name, sizeof name, "shard-%04d-of-%04d.jsonl", shard, shards);
    return name;
}

// FNV-1a over the places, each ended by a line end.
void CellsDigest::add(const std::string& cell) {
    // The line end keeps "ab", "c" from hashing like "a", "bc"; the order of the cells counts too.
    for (const char c : cell + "\n") {
        hash_ ^= static_cast<unsigned char>(c);
        hash_ *= 1099511628211ULL;
    }
}

std::string CellsDigest::hex() const {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", hash_);
    return text;
}

std::string journalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Written over strftime's terminator; 7 ms becomes ".007Z".
    std::snprintf(text + n, sizeof text - n, ".%03lldZ", millis);
    return text;
}

files::Result ShardJournal::open(const std::string& outputFolder, const JournalRun& run) {
    const fs::path folder = fs::u8path(outputFolder) / kJournalFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    // This replaces create_directories' error, so what stands at the path decides. Links are not
    // followed: one to a folder is refused.
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error || !fs::is_directory(status))
        return files::Result::failure(
            files::text::kCouldNotOpen,
            error ? files::systemReason(folder.u8string(), error.value()) : folder.u8string() + ": not a folder");
    if (files::Result opened = appender_.open((folder / journalName(run.shard, run.shards)).u8string()); !opened.ok)
        return opened;
    failure_ = appender_.append(
        "{\"run\":{\"shard\":" + std::to_string(run.shard) + ",\"shards\":" + std::to_string(run.shards) +
        ",\"shard_cells\":" + std::to_string(run.shardCells) + ",\"all_cells\":" + std::to_string(run.allCells) +
        ",\"all_cells_digest\":" + batch::jsonString(run.allCellsDigest) +
        "},\"time\":" + batch::jsonString(journalTime()) + "}");
    return failure_;
}

void ShardJournal::record(const std::string& cell, const char* event, const std::string& reason) {
    // After a failed append nothing more is written, and the first failure stays in failure_.
    if (!failure_.ok) return;
    std::string line = "{" + batch::jsonName("cell", cell) + ",\"event\":" + batch::jsonString(event);
    if (!reason.empty()) line += ",\"reason\":" + batch::jsonString(reason);
    failure_ = appender_.append(line + ",\"time\":" + batch::jsonString(journalTime()) + "}");
}

}  // namespace make
