/*
 * Sums the journals of one run's workers into counts of cells made, empty, failed and still to go.
 * sumJournals lists the folder's .jsonl files in name order and hands them one by one to
 * readJournal, which parses each line and passes it to a single Summing shared by all of them.
 * That object keeps the latest event of each cell and the first run seen, so a cell tried in
 * several journals counts once. Counting waits until every journal has been read; the first
 * problem ends the work and is returned in the sum with the counts of cells untouched.
 */
#include "make/journal_status.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "batch/json_value.h"
#include "files/line_reader.h"
#include "make/shard_journal.h"

namespace make {

namespace fs = std::filesystem;

namespace {

// A failure's reason is the longest part of a line: a message and a path.
constexpr std::size_t kLongestLine = 1024 * 1024;
// Far more than the globe's 64,800 cells, and exact as a JSON number.
constexpr double kMostCells = 1e15;

struct LatestEvent {
    std::string time;
    std::string event;
    std::string reason;
};

struct RunSeen {
    std::string journal;
    double allCells = 0;
    std::string digest;
};

// Null both for a missing member and for one of another kind, so callers treat the two alike. The
// pointer reaches into `value` and lasts no longer than it does.
const std::string* stringMember(const batch::JsonValue& value, const char* key) {
    const batch::JsonValue* member = value.member(key);
    return member && member->kind == batch::JsonValue::Kind::String ? &member->text : nullptr;
}

class Summing {
public:
    // Why the line cannot be summed; empty when it can.
    std::string take(const batch::JsonValue& line, const std::string& journal) {
        const std::string* time = stringMember(line, "time");
        if (!time) return "an event without its time";
        // A line with a "run" member describes the run and is never looked at as a cell's event.
        if (const batch::JsonValue* run = line.member("run")) return takeRun(*run, journal);
        const std::string* cell = stringMember(line, "cell");
        const std::string* event = stringMember(line, "event");
        static const char* const kEvents[] = {"made", "empty", "failed", "skipped"};
        if (!cell || !event || std::find_if(std::begin(kEvents), std::end(kEvents), [&](const char* known) {
                                   return *event == known;
                               }) == std::end(kEvents))
            return "no cell's event (made, empty, failed or skipped)";
        LatestEvent& latest = cells_[*cell];
        // Times are compared as text, which follows the clock only when they share one fixed-width
        // form: "09:59" sorts before "10:00", but "9:59" would sort after it. On equal times the
        // event read later wins.
        if (!latest.time.empty() && *time < latest.time) return "";
        const std::string* reason = stringMember(line, "reason");
        latest = {*time, *event, reason ? *reason : ""};
        return "";
    }

    void sum(JournalSum& total) const {
        for (const auto& [cell, latest] : cells_) {
            if (latest.event == "made" || latest.event == "skipped") {
                ++total.made;
            } else if (latest.event == "empty") {
                ++total.empty;
            } else {
                // Only "failed" comes here, as take() lets no other event in. Failures come out in
                // the order of the cells' names, the map's own.
                ++total.failed;
                total.failures.emplace_back(cell, latest.reason);
            }
        }
        if (run_) {
            const std::size_t done = total.made + total.empty + total.failed;
            const auto all = static_cast<std::size_t>(run_->allCells);
            // Of 100 cells with 60 made, 10 empty and 5 failed, 25 are to go. The comparison keeps
            // the unsigned subtraction from wrapping when more cells are done than the run names.
            total.toGo = all > done ? all - done : 0;
        }
    }

private:
    std::string takeRun(const batch::JsonValue& run, const std::string& journal) {
        const batch::JsonValue* allCells = run.member("all_cells");
        const std::string* digest = stringMember(run, "all_cells_digest");
        // Written as !(>= 0) so that NaN is refused along with negative numbers. Whole numbers
        // within the limit convert exactly, which the casts and the comparison of counts rely on.
        if (!allCells || allCells->kind != batch::JsonValue::Kind::Number || !(allCells->number >= 0) ||
            allCells->number > kMostCells || std::floor(allCells->number) != allCells->number || !digest)
            return "a run without its count of cells";
        if (!run_) {
            // The first run line sets what later ones must match, in digest as well as count:
            // equal counts of different cells are refused too.
            run_ = RunSeen{journal, allCells->number, *digest};
        } else if (run_->allCells != allCells->number || run_->digest != *digest) {
            return "a run of other cells than " + run_->journal + "'s (" +
                   std::to_string(static_cast<long long>(allCells->number)) + " cells against " +
                   std::to_string(static_cast<long long>(run_->allCells)) + "): journals of two runs cannot be summed";
        }
        return "";
    }

    std::map<std::string, LatestEvent> cells_;
    std::optional<RunSeen> run_;
};

std::vector<fs::path> journalsIn(const fs::path& folder, std::string& problem) {
    std::vector<fs::path> journals;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".jsonl") journals.push_back(it->path());
    }
    // A missing folder is no problem here: the list stays empty and sumJournals words the message.
    if (error && error != std::errc::no_such_file_or_directory) problem = folder.u8string() + ": " + error.message();
    // Directory order is unspecified; sorting makes ties between equal times, and the journal
    // named in a mismatch, the same on each call.
    std::sort(journals.begin(), journals.end());
    return journals;
}

// Sums one journal into `summing`; why it cannot be, naming it and the line.
std::string readJournal(const fs::path& journal, Summing& summing) {
    files::LineReader reader(kLongestLine);
    const std::string path = journal.u8string();
    if (files::Result opened = reader.open(path); !opened.ok) return opened.detail;
    std::string line;
    bool whole = true;
    files::Result failure;
    for (std::size_t number = 1; reader.next(line, whole, failure); ++number) {
        // A line that is not whole ends this journal unsummed, while the lines before it still
        // count.
        if (!whole) break;
        batch::JsonValue value;
        std::string why;
        if (!batch::readJson(line, value, why)) {
            why = "not JSON: " + why;
        } else if (value.kind != batch::JsonValue::Kind::Object) {
            why = "not a JSON object";
        } else {
            why = summing.take(value, journal.filename().u8string());
        }
        if (!why.empty()) return path + ": line " + std::to_string(number) + ": " + why;
    }
    return failure.ok ? "" : failure.detail;
}

}  // namespace

JournalSum sumJournals(const std::string& outputFolder) {
    JournalSum total;
    const fs::path folder = fs::u8path(outputFolder) / kJournalFolder;
    const std::vector<fs::path> journals = journalsIn(folder, total.problem);
    if (!total.problem.empty()) return total;
    if (journals.empty()) {
        total.problem = folder.u8string() + ": no journal: no run with --shard or --from-plan has written there";
        return total;
    }
    Summing summing;
    for (const auto& journal : journals) {
        total.problem = readJournal(journal, summing);
        if (!total.problem.empty()) return total;
        ++total.journals;
    }
    summing.sum(total);
    return total;
}

}  // namespace make
