// The four browse actions: each opens the file dialog its trigger calls for
// and only ever writes the text of its own path field; none starts a
// conversion or writes a file.
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>

#include "dialog_answers.h"
#include "test_files.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;

// What a file dialog was asked to show, as far as the caller controls it.
struct FileDialogRequest {
    std::string title, directory, file, wildcard;
    int filterIndex;
    long style;
};

// Copies the dialog's settings into the caller's request, then cancels, so nothing is chosen and
// the field under test keeps its text. The request must outlive the modal call.
class RecordFileDialog : public wxExpectModalBase<wxFileDialog, RecordFileDialog> {
public:
    explicit RecordFileDialog(FileDialogRequest* request) : request_(request) {}

protected:
    // The hook is const, so results leave through the pointer. The values are listed in the order
    // the struct declares its fields; change both together.
    int OnInvoked(wxFileDialog* dialog) const override {
        *request_ = {dialog->GetMessage().utf8_string(),
                     dialog->GetDirectory().utf8_string(),
                     dialog->GetFilename().utf8_string(),
                     dialog->GetWildcard().utf8_string(),
                     dialog->GetFilterIndex(),
                     dialog->GetWindowStyle()};
        return wxID_CANCEL;
    }

private:
    FileDialogRequest* request_;
};

// One way of reaching a browse dialog, with the field it should fill and the opposite field, which
// shows that nothing else is written.
struct BrowseCase {
    const char* name;
    // Takes the window as an argument because the cases are built before a fixture exists.
    std::function<void(WindowTest&)> trigger;
    wxTextCtrl* (WindowTest::*field)() const;
    wxTextCtrl* (WindowTest::*otherField)() const;
    const char* title;
    long style;
    const char* chosen;  // an existing file for an open dialog, a new name for a save dialog
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the struct's
// raw bytes.
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class Browse : public WindowTest, public ::testing::WithParamInterface<BrowseCase> {
protected:
    TempDir dir;
};

// Fills the field first, since the dialog's folder and starting name are taken from it, then opens
// the dialog only to read its settings.
TEST_P(Browse, AsksForADtedFileWithItsTitleFolderAndStyle) {
    const BrowseCase& c = GetParam();
    (this->*c.field)()->SetValue(wxString::FromUTF8(dir / "typed.dt1"));
    FileDialogRequest request{};
    answering([&] { c.trigger(*this); }, RecordFileDialog(&request));

    EXPECT_EQ(request.title, c.title);
    EXPECT_EQ(request.directory, dir.path()) << "the folder of the field's path";
    // A save dialog starts with the field's name, ready to keep or change.
    EXPECT_EQ(request.file, c.style == wxFD_SAVE ? "typed.dt1" : "");
    EXPECT_EQ(request.filterIndex, 0);
    // The window style also holds bits that are not file dialog options, so only these six are
    // compared. Equality with wxFD_OPEN or wxFD_SAVE alone also proves that overwrite prompting,
    // must-exist, multiple choice and folder changing are off.
    const long choices =
        wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE | wxFD_CHANGE_DIR;
    EXPECT_EQ(request.style & choices, c.style);
}

TEST_P(Browse, CancelKeepsTheFieldAndAChoiceReplacesAllOfIt) {
    const BrowseCase& c = GetParam();
    wxTextCtrl* field = (this->*c.field)();
    wxTextCtrl* other = (this->*c.otherField)();
    writeFile(dir / "n45.dt1", {'c', 'e', 'l', 'l'});
    field->SetValue("typed by hand.dt1");
    other->SetValue("other.dt2");
    // Taken after the input is written and before any dialog, so a file created by either run
    // shows as a difference. The save cases choose n45.dt2, which must still be absent afterwards.
    const std::vector<std::string> before = dir.entries();
    const Bytes cell = readFile(dir / "n45.dt1");

    DialogLog seen;
    answering([&] { c.trigger(*this); }, AnswerDialog(&seen, wxID_CANCEL));
    EXPECT_EQ(field->GetValue(), "typed by hand.dt1");

    answering([&] { c.trigger(*this); }, AnswerDialog(&seen, wxString::FromUTF8(dir / c.chosen)));
    // The typed text has no folder part and the choice is a whole path, so appending or a partial
    // replacement would not match.
    EXPECT_EQ(field->GetValue().utf8_string(), dir / c.chosen);
    EXPECT_EQ(other->GetValue(), "other.dt2");
    // A conversion would have shown a box, which the hook fails on.
    EXPECT_EQ(dir.entries(), before) << "nothing created";
    EXPECT_TRUE(readFile(dir / "n45.dt1") == cell) << "nothing written";
}

// For each direction the button and the menu entry must give the same title and style. Open cases
// choose the cell the test writes; save cases choose a name that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Actions, Browse,
    ::testing::Values(BrowseCase{"LoadBrowseButton", [](WindowTest& t) { t.click(t.loadBrowseButton()); },
                                 &WindowTest::loadField, &WindowTest::saveField, "Load DTED File", wxFD_OPEN,
                                 "n45.dt1"},
                      BrowseCase{"SaveBrowseButton", [](WindowTest& t) { t.click(t.saveBrowseButton()); },
                                 &WindowTest::saveField, &WindowTest::loadField, "Save DTED File", wxFD_SAVE,
                                 "n45.dt2"},
                      BrowseCase{"MenuLoad", [](WindowTest& t) { t.chooseMenu(ID_LOAD); }, &WindowTest::loadField,
                                 &WindowTest::saveField, "Load DTED File", wxFD_OPEN, "n45.dt1"},
                      BrowseCase{"MenuSaveTo", [](WindowTest& t) { t.chooseMenu(ID_SAVE); }, &WindowTest::saveField,
                                 &WindowTest::loadField, "Save DTED File", wxFD_SAVE, "n45.dt2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which of `names` each of the dialog's filters shows, asked of GTK's own
// filters: GTK matches patterns case-sensitively, whatever the wildcard says.
using FilterListing = std::map<std::string, std::vector<std::string>>;

// Asks each GTK filter about each name in turn, then cancels. Only names are tested, so no such
// files need to exist.
class ListByFilter : public wxExpectModalBase<wxFileDialog, ListByFilter> {
public:
    ListByFilter(FilterListing* listing, std::vector<std::string> names)
        : listing_(listing), names_(std::move(names)) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // The returned list belongs to the caller but the filters in it stay the dialog's, so
        // g_slist_free below releases only the list.
        GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog->GetHandle()));
        for (GSList* entry = filters; entry; entry = entry->next) {
            auto* filter = static_cast<GtkFileFilter*>(entry->data);
            // Indexing creates the entry even if no name matches, so a filter that shows nothing
            // still appears in the listing, with an empty vector.
            std::vector<std::string>& shown = (*listing_)[gtk_file_filter_get_name(filter)];
            for (const std::string& name : names_) {
                // The flag says that only the display name is filled in, which is what pattern
                // filters match on; path, URI and MIME type stay null.
                const GtkFileFilterInfo file{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, name.c_str(), nullptr};
                if (gtk_file_filter_filter(filter, &file)) shown.push_back(name);
            }
        }
        g_slist_free(filters);
        return wxID_CANCEL;
    }

private:
    FilterListing* listing_;
    std::vector<std::string> names_;
};

using Filters = WindowTest;

// The map sorts filters by label, so this checks which filters exist and what each shows, not
// their order in the dialog.
TEST_F(Filters, ShowLowerAndUpperCaseCellsUnderEachLevelAndAllFilesUnderTheLast) {
    const std::vector<std::string> names = {"n45.dt0", "N45.DT0", "n45.dt1",  "N45.DT1",
                                            "n45.dt2", "N45.DT2", "notes.txt"};
    const FilterListing expected = {
        {"All DTED files (*.dt?, *.DT?)", {"n45.dt0", "N45.DT0", "n45.dt1", "N45.DT1", "n45.dt2", "N45.DT2"}},
        {"Level 0 (*.dt0, *.DT0)", {"n45.dt0", "N45.DT0"}},
        {"Level 1 (*.dt1, *.DT1)", {"n45.dt1", "N45.DT1"}},
        {"Level 2 (*.dt2, *.DT2)", {"n45.dt2", "N45.DT2"}},
        {"All files (*)", names},
    };
    for (int id : {ID_LOAD, ID_SAVE}) {
        FilterListing listing;
        answering([&] { chooseMenu(id); }, ListByFilter(&listing, names));
        EXPECT_EQ(listing, expected) << (id == ID_LOAD ? "Load..." : "Name output cell...");
    }
}

// A name typed into a save dialog under one of its filters.
class TypeUnderFilter : public wxExpectModalBase<wxFileDialog, TypeUnderFilter> {
public:
    TypeUnderFilter(const std::string& path, int filter) : path_(wxString::FromUTF8(path)), filter_(filter) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        dialog->SetFilterIndex(filter_);
        dialog->SetPath(path_);
        // wxID_OK hands over whatever the dialog holds at that moment, so both settings must read
        // back first.
        EXPECT_TRUE(waitUntil([&] { return dialog->GetPath() == path_ && dialog->GetFilterIndex() == filter_; }));
        return wxID_OK;
    }

private:
    wxString path_;
    int filter_;
};

struct ExtensionCase {
    const char* name;
    const char* typed;
    int filter;  // 0 All DTED files, 1 to 3 Levels 0 to 2, 4 All files
    const char* saved;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class SavedName : public WindowTest, public ::testing::WithParamInterface<ExtensionCase> {
protected:
    TempDir dir;
};

TEST_P(SavedName, GetsTheChosenFiltersExtensionWhenItHasNone) {
    const ExtensionCase& c = GetParam();
    for (const auto& save :
         std::vector<std::function<void()>>{[&] { click(saveBrowseButton()); }, [&] { chooseMenu(ID_SAVE); }}) {
        // Without this the second pass could succeed on the value left by the first.
        saveField()->Clear();
        answering(save, TypeUnderFilter(dir / c.typed, c.filter));
        EXPECT_EQ(saveField()->GetValue().utf8_string(), dir / c.saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SavedName,
                         ::testing::Values(ExtensionCase{"BareUnderAllDted", "n45", 0, "n45.dt2"},
                                           ExtensionCase{"BareUnderLevel1", "n45", 2, "n45.dt1"},
                                           ExtensionCase{"BareUnderAllFiles", "n45", 4, "n45.dt2"},
                                           ExtensionCase{"DottedUnderLevel0", "n45.v2", 1, "n45.v2.dt0"},
                                           ExtensionCase{"CellNameKeptAsTyped", "N45.Dt1", 3, "N45.Dt1"}),
                         [](const auto& info) { return std::string(info.param.name); });

using StartFolder = WindowTest;

TEST_F(StartFolder, IsTheFieldsFolderElseTheLastOneUsed) {
    TempDir used, typed;
    writeFile(used / "n45.dt1", {'c'});
    DialogLog seen;
    // An accepted Load choice sets the remembered folder, which the Save dialog is then expected
    // to share.
    answering([&] { chooseMenu(ID_LOAD); }, AnswerDialog(&seen, wxString::FromUTF8(used / "n45.dt1")));

    // Cancels each dialog, so these probes should leave the last used folder as it was. The third
    // expectation relies on that, since the second dialog opened in the other folder.
    const auto opensIn = [&](const std::string& fieldText) {
        FileDialogRequest request{};
        saveField()->SetValue(wxString::FromUTF8(fieldText));
        answering([&] { click(saveBrowseButton()); }, RecordFileDialog(&request));
        return request.directory;
    };
    EXPECT_EQ(opensIn(""), used.path());
    EXPECT_EQ(opensIn(typed / "n46.dt2"), typed.path());
    EXPECT_EQ(opensIn(typed / "gone/n46.dt2"), used.path()) << "the field's folder does not exist";
}

}  // namespace
