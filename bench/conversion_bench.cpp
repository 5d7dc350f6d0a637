// How long the core takes over one cell: the conversion alone, and a whole
// Convert run that reads the Level 1 file and writes the Level 2 one.
// Argument: the cell's longitude lines (1201 in zone I, 601 in zone II).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dted/convert_command.h"
#include "dted/header_store.h"
#include "dted/level_conversion.h"
#include "dted/synthetic_cell.h"

namespace {

void fillLevel1Cell(int lonLines) {
    dted::SyntheticCell cell;
    cell.lonLines = lonLines;
    // The latitude must suit the line count: 1201 puts the cell at 45 degrees, in zone I, and 601
    // puts it at 55, in zone II.
    cell.originLatDegrees = lonLines == 1201 ? 45 : 55;
    dted::fillSyntheticCell(cell);
}

// The conversion patches the header store, so each round starts from a saved
// copy of the Level 1 store.
class SavedStore {
public:
    // The header fields are joined in table order without separators. restore() walks the same
    // table with the same widths, so each field finds its own bytes again.
    SavedStore() : data_(cDATASET, cDATASET + DATASETLENGTH) {
        for (const auto& f : dted::kHeaderFields) header_.insert(header_.end(), f.store, f.store + f.width);
    }
    void restore() const {
        std::size_t at = 0;
        for (const auto& f : dted::kHeaderFields) {
            std::memcpy(f.store, header_.data() + at, f.width);
            at += f.width;
        }
        std::memcpy(cDATASET, data_.data(), data_.size());
        // The length goes back along with the bytes, so the store describes the saved cell again
        // whatever a round left there.
        DATASETLENGTH = static_cast<int>(data_.size());
    }

private:
    std::vector<char> header_;
    std::vector<unsigned char> data_;
};

class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp fills in the six X's in place, so path_ then holds the real name. On failure it
        // is emptied, which made() reports and the destructor heeds.
        path_ = std::string(base && *base ? base : "/tmp") + "/harlune-bench-XXXXXX";
        if (!::mkdtemp(path_.data())) path_.clear();
    }
    ~ScratchFolder() {
        // rmdir takes only an empty folder, so whoever uses the folder must delete the files in it
        // first.
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    // A copy would remove the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string operator/(const char* name) const { return path_ + "/" + name; }
    bool made() const { return !path_.empty(); }

private:
    std::string path_;
};

void convertLevel1_Level2Streamed(benchmark::State& state) {
    fillLevel1Cell(static_cast<int>(state.range(0)));
    // Taken after the fill, since the constructor copies whatever the store holds at that moment.
    const SavedStore level1;
    for (auto _ : state) {
        // Restoring is kept off the clock, or the copying would count as conversion time.
        state.PauseTiming();
        level1.restore();
        state.ResumeTiming();
        std::size_t produced = 0;
        dted::RecordSource records(cDATASET, static_cast<int>(state.range(0)), dted::kLevel1RecordLength);
        // The sink only adds up lengths and writes nothing, so no output file is timed. The sum is
        // then handed to DoNotOptimize so that the work counts as used.
        const auto streamed =
            dted::streamCell(1, 2, {}, records, [&produced](const unsigned char*, std::size_t length) {
                produced += length;
                return files::Result::success();
            });
        benchmark::DoNotOptimize(produced);
        if (!streamed.ok) {
            state.SkipWithError(streamed.text().c_str());
            // The library wants the loop left once an error is set.
            break;
        }
    }
}

void readConvertWrite(benchmark::State& state) {
    // Declared first and so destroyed last, after the unlinks at the end have emptied it.
    ScratchFolder folder;
    if (!folder.made()) return state.SkipWithError("no scratch folder");
    const std::string input = folder / "n45.dt1";
    const std::string output = folder / "n45.dt2";
    fillLevel1Cell(static_cast<int>(state.range(0)));
    if (!writeDTEDData(input).ok) return state.SkipWithError("the Level 1 cell could not be written");

    for (auto _ : state) {
        // Each round writes a new file, as a conversion into an empty folder does.
        state.PauseTiming();
        ::unlink(output.c_str());
        state.ResumeTiming();
        const auto outcome = dted::runConvertCommand(input, output, [](const std::string&) { return true; });
        if (outcome.status != dted::ConvertStatus::Written) {
            state.SkipWithError(outcome.result.text().c_str());
            break;
        }
    }
    // One header plus the data length in the store after the last round, times the rounds. It is
    // read after the loop, and stands for one cell per round, not for input and output together.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dted::kHeaderLength + DATASETLENGTH));
    ::unlink(output.c_str());
    ::unlink(input.c_str());
}

}  // namespace

// Each argument is a line count that reaches fillLevel1Cell through state.range(0), so both zones
// are measured.
BENCHMARK(convertLevel1_Level2Streamed)->Arg(1201)->Arg(601)->Unit(benchmark::kMillisecond);
BENCHMARK(readConvertWrite)->Arg(1201)->Arg(601)->Unit(benchmark::kMillisecond);
