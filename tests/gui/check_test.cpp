// View > Check cells...: harlune-check runs beside the window on a folder
// or an archive, and its report is listed errors first, then warnings, then
// sound cells, each by its path inside what was checked, every column in
// view; "Copy report" holds the same rows as harlune-check prints them.
#include <sys/stat.h>
#include <wx/listctrl.h>

#include "cell_builder.h"
#include "dialog_answers.h"
#include "dted/dted_layout.h"
#include "dted/dted_levels.h"
#include "ui/check_cells_dialog.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;

// Whole Level 0 cells at 45 N, small and with no warning of their own.
void writeCell(const std::string& path, int longitude) {
    dted::SyntheticCell cell;
    cell.level = '0';
    cell.lonLines = cell.latPoints = dted::kPointsPerLine[0];
    cell.originLonDegrees = longitude;
    cell.voidPatch = false;
    writeSyntheticCell(path, cell);
}

class CheckCells : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* folder : {"e010", "e020"}) ::mkdir((dir / folder).c_str(), 0755);
        writeCell(dir / "e010/n45.dt0", 10);
        writeCell(dir / "e020/n45.dt0", 20);
        // A damaged record in the first; the second named for a cell it is
        // not; the third, outside a folder named for its longitude, sound.
        Bytes cell = readFile(dir / "e010/n45.dt0");
        cell[dted::kHeaderLength + 20] ^= 0x04;
        writeFile(dir / "e010/n45.dt0", cell);
        ::rename((dir / "e020/n45.dt0").c_str(), (dir / "e020/n46.dt0").c_str());
        writeCell(dir / "e030.dt0", 30);
    }

    harlune_ui::CheckCellsDialog* dialog() const {
        return dynamic_cast<harlune_ui::CheckCellsDialog*>(
            wxWindow::FindWindowByName(harlune_ui::kCheckCellsName, frame()));
    }

    bool reportShown() const { return dialog() && dialog()->finished(); }

    // Each row's path, severity and rule (none for a sound cell).
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        const wxListCtrl* list = dialog()->list();
        for (long i = 0; i < list->GetItemCount(); ++i) {
            std::string row;
            for (int column : {0, 2, 3}) {
                const std::string text = list->GetItemText(i, column).utf8_string();
                if (!text.empty()) row += (row.empty() ? "" : " ") + text;
            }
            shown.push_back(row);
        }
        return shown;
    }

    TempDir dir;
};

TEST_F(CheckCells, ListsErrorsThenWarningsThenSoundCellsEachByPath) {
    frame()->CheckCells(wxString::FromUTF8(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return reportShown(); }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"e010/n45.dt0 error record-checksum",
                                                "e020/n46.dt0 warning name-origin", "e030.dt0 sound"}));
    EXPECT_EQ(dialog()->headline().utf8_string(),
              "3 cells checked: 2 sound, 1 not; 1 error, 1 warning, 0 seams that do not match");
    // The copied report stands on its own: its paths are whole.
    const std::string e010 = dir / "e010/n45.dt0", e020 = dir / "e020/n46.dt0";
    const std::string report = dialog()->reportText().utf8_string();
    EXPECT_EQ(report.rfind(e010 + ": record 0: error record-checksum: checksum ", 0), 0u) << report;
    EXPECT_NE(report.find("\n" + e020 + ": file: warning name-origin: named e020/n46.dt0, origin"), std::string::npos)
        << report;
}

TEST_F(CheckCells, TheMenuPicksAnArchiveAndItsCellsAreListed) {
    const std::string archive = dir / "cells.tar";
    ASSERT_EQ(runCommand("cd " + quoted(dir.path()) + " && tar -cf cells.tar e010").exitCode, 0);
    DialogLog asked;
    answering([&] { chooseMenu(ID_CHECK_CELLS); }, AnswerDialog(&asked, wxID_NO),
              AnswerDialog(&asked, wxString::FromUTF8(archive)));
    ASSERT_TRUE(waitUntil([&] { return reportShown(); }));
    EXPECT_EQ(asked[0],
              "\"Check cells\" [Folder...] [Archive or cell...] [Cancel] default [Folder...]: Check the "
              "cells of a folder, or of an archive or a single cell?");
    EXPECT_EQ(asked[1].rfind("open \"Archive or cell to check\"", 0), 0u) << asked[1];
    EXPECT_EQ(rows(), (std::vector<std::string>{"e010/n45.dt0 error record-checksum"}));
}

struct CheckedCase {
    const char* checked;  // inside the test's folder
    std::vector<std::string> rows;
};

TEST_F(CheckCells, NamesEachCellByItsPathInsideWhatWasChecked) {
    const CheckedCase cases[] = {
        {"e010", {"n45.dt0 error record-checksum"}},
        {"e010/", {"n45.dt0 error record-checksum"}},
        {"e030.dt0", {"e030.dt0 sound"}},
    };
    for (const CheckedCase& c : cases) {
        frame()->CheckCells(wxString::FromUTF8(dir / c.checked));
        ASSERT_TRUE(waitUntil([&] { return reportShown(); })) << c.checked;
        EXPECT_EQ(rows(), c.rows) << c.checked;
        dialog()->Destroy();
        ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    }
}

// Every column, the finding and what is wanted the last, shows whole at the
// size the report opens with; narrowed, the list scrolls sideways.
TEST_F(CheckCells, ShowsEveryColumnAtItsOpeningSize) {
    frame()->CheckCells(wxString::FromUTF8(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return reportShown(); }));
    wxListCtrl* list = const_cast<wxListCtrl*>(dialog()->list());
    const auto columnsWidth = [&] {
        int width = 0;
        for (int column = 0; column < list->GetColumnCount(); ++column) width += list->GetColumnWidth(column);
        return width;
    };
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        for (long item = 0; item < list->GetItemCount(); ++item) {
            EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(list->GetItemText(item, column)).x)
                << "column " << column << ", row " << item;
        }
    }
    EXPECT_LE(columnsWidth(), list->GetClientSize().x);

    dialog()->SetSize(dialog()->GetMinSize());
    ASSERT_TRUE(waitUntil([&] { return list->GetClientSize().x < columnsWidth(); }));
    EXPECT_GT(list->GetScrollRange(wxHORIZONTAL), list->GetScrollThumb(wxHORIZONTAL)) << "it scrolls sideways";
}

TEST_F(CheckCells, SaysWhenThereIsNothingToCheck) {
    ::mkdir((dir / "empty").c_str(), 0755);
    frame()->CheckCells(wxString::FromUTF8(dir / "empty"));
    ASSERT_TRUE(waitUntil([&] { return reportShown(); }));
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(dialog()->headline().utf8_string().find("No file with the extension DT0, DT1 or DT2 found"),
              std::string::npos)
        << dialog()->headline().utf8_string();
}

}  // namespace
