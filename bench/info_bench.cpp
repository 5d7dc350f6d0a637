// What harlune-info costs on a Level 2 cell (3601 x 3601 posts) beside
// reading the cell once: the summary (whole, and streamed), the picture, the PNG, and all of
// them together as `harlune-info --png` does them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dted/cell_summary.h"
#include "dted/elevation_grid.h"
#include "dted/header_store.h"
#include "dted/synthetic_cell.h"
#include "view/png_file.h"
#include "view/relief_picture.h"

namespace {

// One Level 2 cell on disk for every benchmark of the run.
const std::string& level2Cell() {
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("harlune-info-bench-" + std::to_string(::getpid()) + ".dt2"))
                .string();
        dted::SyntheticCell cell;
        cell.lonLines = 3601;
        cell.latPoints = 3601;
        cell.level = '2';
        dted::fillSyntheticCell(cell);
        if (!writeDTEDData(file).ok) return std::string();
        std::atexit([] { std::remove(level2Cell().c_str()); });
        return file;
    }();
    return path;
}

bool readCell(benchmark::State& state) {
    const files::Result read = getDTEDData(level2Cell());
    if (!read.ok) state.SkipWithError(read.text().c_str());
    return read.ok;
}

void readOnce(benchmark::State& state) {
    for (auto _ : state) {
        if (!readCell(state)) break;
    }
}

void readAndSummarise(benchmark::State& state) {
    for (auto _ : state) {
        if (!readCell(state)) break;
        const dted::ElevationGrid grid = dted::gridFromStore();
        benchmark::DoNotOptimize(dted::summarizeStore(grid));
    }
}

// What `harlune-info` without a picture does: the records streamed.
void streamedSummary(benchmark::State& state) {
    for (auto _ : state) {
        dted::CellSummary summary;
        const files::Result read = dted::summarizeFile(level2Cell(), summary);
        if (!read.ok) {
            state.SkipWithError(read.text().c_str());
            break;
        }
        benchmark::DoNotOptimize(summary);
    }
}

void drawPicture(benchmark::State& state) {
    if (!readCell(state)) return;
    const dted::ElevationGrid grid = dted::gridFromStore();
    const dted::CellSummary summary = dted::summarizeStore(grid);
    for (auto _ : state) benchmark::DoNotOptimize(view::drawCell(grid, summary, static_cast<int>(state.range(0))));
}

void encodePicture(benchmark::State& state) {
    if (!readCell(state)) return;
    const dted::ElevationGrid grid = dted::gridFromStore();
    const view::Image image = view::drawCell(grid, dted::summarizeStore(grid), static_cast<int>(state.range(0))).image;
    for (auto _ : state) benchmark::DoNotOptimize(view::encodePng(image));
}

// Read, summary, picture and PNG, as one `harlune-info --png` of the cell.
void infoAndPicture(benchmark::State& state) {
    for (auto _ : state) {
        if (!readCell(state)) break;
        const dted::ElevationGrid grid = dted::gridFromStore();
        const dted::CellSummary summary = dted::summarizeStore(grid);
        benchmark::DoNotOptimize(
            view::encodePng(view::drawCell(grid, summary, static_cast<int>(state.range(0))).image));
    }
}

}  // namespace

// Argument: the picture's longer side; 0 is one pixel per post.
BENCHMARK(readOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(readAndSummarise)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(drawPicture)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(encodePicture)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(infoAndPicture)->Arg(0)->Arg(1024)->Unit(benchmark::kMillisecond);
