/*
 * Reads cells from files and archives in pieces, feeds them to a dted::CellChecker and collects
 * one CellCheck per cell. A cell that cannot be read still yields a CellCheck, with a single
 * Unreadable finding, so the caller handles failures like other findings. checkCells spreads files
 * over worker threads, while checkArchive goes through its entries one after another. Both call
 * `report` on the calling thread only, so it needs no lock of its own.
 */
#include "cli/check/check_run.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "archive/cell_archive.h"
#include "dted/dted_layout.h"
#include "files/file_access.h"
#include "files/full_io.h"

namespace cli {

namespace {

constexpr std::size_t kPieceLength = 256 * 1024;

// Stands in for the checker's result when a cell could not be read to its end; findings from
// pieces already fed are dropped with the checker.
dted::CellCheck unreadable(const std::string& path, const std::string& why) {
    return {path, {{dted::RuleId::Unreadable, "file", why}}, std::nullopt};
}

}  // namespace

// Opened without blocking, as the converter opens its input: a FIFO named
// like a cell reads as empty instead of holding the run. Read no further
// than any cell reaches, so that a device or a file without end does not
// hold it either.
dted::CellCheck checkCellFile(const std::string& path, dted::CheckLimits limits) {
    const int fd = files::openForReading(path);
    if (fd < 0) return unreadable(path, files::lastFailure(path));
    dted::CellChecker checker(path, limits);
    std::vector<unsigned char> piece(kPieceLength);
    for (std::size_t total = 0;;) {
        const ssize_t got = files::readFully(fd, piece.data(), piece.size());
        if (got < 0) {
            // The reason is taken before the file is closed, so that closing cannot put another
            // error in its place.
            const std::string why = files::lastFailure(path);
            files::closeKeepingError(fd);
            return unreadable(path, why);
        }
        total += static_cast<std::size_t>(got);
        // Tested before the piece is fed, so the checker never gets bytes past the limit, and at
        // most one piece is read beyond it.
        if (total > dted::kLongestCellFile) {
            files::closeKeepingError(fd);
            return unreadable(path, "the file is longer than any DTED cell");
        }
        checker.feed(piece.data(), static_cast<std::size_t>(got));
        // A piece that is not full marks the end. A file of 600 KiB comes as 256, 256 and 88 KiB
        // and stops there; one of exactly 512 KiB takes a third read, of 0 bytes.
        if (static_cast<std::size_t>(got) < piece.size()) break;
    }
    files::closeKeepingError(fd);
    return checker.finish();
}

bool checkArchive(const std::string& path, dted::CheckLimits limits, std::vector<dted::CellCheck>& checks,
                  const std::function<void(const dted::CellCheck&)>& report) {
    cell_archive::ArchiveReader reader(path);
    std::vector<unsigned char> piece(kPieceLength);
    bool anyCell = false;
    const auto add = [&](dted::CellCheck check) {
        report(check);
        checks.push_back(std::move(check));
    };
    for (;;) {
        std::string name;
        const auto next = reader.next(name);
        if (next == cell_archive::ArchiveReader::Next::End) return anyCell;
        // The archive itself cannot be read on, so the finding goes under the archive's path and
        // the loop ends. The result is true even if no cell was met, which keeps the caller from
        // also saying that none was found.
        if (next == cell_archive::ArchiveReader::Next::Failed) {
            add(unreadable(path, reader.failure()));
            return true;
        }
        anyCell = true;
        const std::string cellPath = path + "/" + name;
        // Only this entry is lost: it gets its finding and the next one is tried.
        if (next == cell_archive::ArchiveReader::Next::Refused) {
            add(unreadable(cellPath, reader.failure()));
            continue;
        }
        dted::CellChecker checker(cellPath, limits);
        ssize_t got = 0;
        // Unlike the file loop, a short read does not end this one; only 0, the end of the entry,
        // or a negative failure does.
        while ((got = reader.read(piece.data(), piece.size())) > 0)
            checker.feed(piece.data(), static_cast<std::size_t>(got));
        add(got < 0 ? unreadable(cellPath, reader.failure()) : checker.finish());
    }
}

std::vector<dted::CellCheck> checkCells(const std::vector<std::string>& paths, dted::CheckLimits limits, int jobs,
                                        const std::function<void(const dted::CellCheck&)>& report) {
    // One slot per path, sized before any worker starts, so that results may finish in any order
    // and still be taken in the order given.
    std::vector<std::optional<dted::CellCheck>> done(paths.size());
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic counter gives each index to one worker only. The check itself runs outside
        // the lock, which is held just to store the result.
        for (std::size_t i = next++; i < paths.size(); i = next++) {
            dted::CellCheck check = checkCellFile(paths[i], limits);
            std::lock_guard<std::mutex> hold(lock);
            done[i] = std::move(check);
            finished.notify_one();
        }
    };
    // One worker is the main thread itself: on a busy machine every hand-over
    // between threads waits for the scheduler.
    std::vector<std::thread> workers;
    // No more workers than paths: 8 jobs for 3 paths start 3. An empty list gives 1, and work()
    // then returns at once.
    const int count = std::max(1, std::min(jobs, static_cast<int>(paths.size())));
    if (count == 1) work();
    for (int w = 0; w < count && count > 1; ++w) workers.emplace_back(work);

    std::vector<dted::CellCheck> checks;
    checks.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::unique_lock<std::mutex> hold(lock);
        // The condition is tested before the first wait, so a slot filled earlier is not missed,
        // and a wake-up for some other slot just waits again.
        finished.wait(hold, [&] { return done[i].has_value(); });
        dted::CellCheck check = std::move(*done[i]);
        done[i].reset();
        // Released before reporting, so that workers can store results while this one is being
        // written out.
        hold.unlock();
        report(check);
        checks.push_back(std::move(check));
    }
    // Every result has been taken by now, but a thread must be joined before its object is
    // destroyed, or the program is terminated.
    for (auto& worker : workers) worker.join();
    return checks;
}

}  // namespace cli
