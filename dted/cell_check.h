// An acceptance inspector's look at one cell: every breach of every rule in
// the header and in every data record, the heights and the void posts, and
// the edges its neighbours must share. The bytes come in pieces of any size
// (from a file or from inside an archive), so memory stays a few records
// whatever the cell.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dted/cell_rules.h"
#include "dted/dted_layout.h"
#include "dted/header_check.h"

namespace dted {

struct CheckLimits {
    std::optional<double> maxVoidPercent;  // --max-void: more void posts is an error
};

// The posts along each edge of a cell, for the seams with its neighbours.
struct CellEdges {
    int level = -1;  // by its counts; -1 when they fit none
    Origin origin{};
    int lines = 0;
    int points = 0;
    std::vector<short> west, east;    // the first and last records, south to north
    std::vector<short> south, north;  // the first and last post of each record, west to east
};

struct CellCheck {
    std::string path;
    Findings findings;
    std::optional<CellEdges> edges;  // when the header and every record could be read

    int errors() const;
    int warnings() const;
};

class CellChecker {
public:
    CellChecker(std::string path, CheckLimits limits);

    // The next bytes of the file, in order.
    void feed(const unsigned char* bytes, std::size_t length);
    // Everything found, once the whole file was fed.
    CellCheck finish();

private:
    enum class Stage { Labels, Header, Records, Rest };

    std::size_t wanted() const;
    void take(const unsigned char* piece);
    void takeHeader();
    void takeRecord(const unsigned char* record);
    void addRecordFindings(const unsigned char* record);
    void cellFindings();

    std::string path_;
    CheckLimits limits_;
    Stage stage_ = Stage::Labels;
    int labels_ = 0;
    std::vector<unsigned char> pending_;  // a tape label, the header or a record not yet whole
    std::uint64_t fileBytes_ = 0;
    unsigned char header_[kHeaderLength];
    std::size_t recordLength_ = 0;
    int recordsRead_ = 0;
    long long posts_ = 0, voids_ = 0, outOfRange_ = 0;
    int lowest_ = std::numeric_limits<int>::max();  // of the posts beyond the range
    int highest_ = std::numeric_limits<int>::min();
    Findings recordFindings_;
    CellEdges edges_;
    CellCheck result_;
};

struct SeamFinding {
    std::string path;       // the western or southern cell of the pair
    std::string neighbour;  // the other, whose verdict the seam spoils too
    Finding finding;
};

// Compares the shared edges of neighbouring cells of one level; each pair
// whose posts differ gives a seam finding.
std::vector<SeamFinding> checkSeams(const std::vector<CellCheck>& cells);

}  // namespace dted
