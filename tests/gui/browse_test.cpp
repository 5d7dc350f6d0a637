// The four browse actions: each opens the file dialog its trigger calls for
// and only ever writes the text of its own path field; none starts a
// conversion or writes a file.
#include <functional>

#include <wx/filedlg.h>
#include <wx/textctrl.h>

#include "test_files.h"
#include "dialog_answers.h"
#include "ids.h"
#include "window_fixture.h"

namespace {

using namespace testing_support;

// What a file dialog was asked to show, as far as the caller controls it.
struct FileDialogRequest {
    std::string title, directory, file, wildcard;
    int filterIndex;
    long style;
};

class RecordFileDialog : public wxExpectModalBase<wxFileDialog, RecordFileDialog> {
public:
    explicit RecordFileDialog(FileDialogRequest* request) : request_(request) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        *request_ = {dialog->GetMessage().utf8_string(), dialog->GetDirectory().utf8_string(),
                     dialog->GetFilename().utf8_string(), dialog->GetWildcard().utf8_string(),
                     dialog->GetFilterIndex(), dialog->GetWindowStyle()};
        return wxID_CANCEL;
    }

private:
    FileDialogRequest* request_;
};

struct BrowseCase {
    const char* name;
    std::function<void(WindowTest&)> trigger;
    wxTextCtrl* (WindowTest::*field)() const;
    wxTextCtrl* (WindowTest::*otherField)() const;
    const char* title;
    const char* directory;
    long style;
    const char* chosen;  // an existing file for an open dialog, a new name for a save dialog
};

void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class Browse : public WindowTest, public ::testing::WithParamInterface<BrowseCase> {
protected:
    TempDir dir;
};

TEST_P(Browse, AsksForADtedFileWithItsTitleFolderAndStyle) {
    const BrowseCase& c = GetParam();
    (this->*c.field)()->SetValue(wxString::FromUTF8(dir / "typed.dt1"));
    FileDialogRequest request{};
    answering([&] { c.trigger(*this); }, RecordFileDialog(&request));

    EXPECT_EQ(request.title, c.title);
    EXPECT_EQ(request.directory, c.directory) << "the field's text plays no part";
    EXPECT_EQ(request.file, "");
    EXPECT_EQ(request.wildcard,
              "All DTED files (*.DT?)|*.DT?|Level 0 (*.DT0)|*.DT0|Level 1 (*.DT1)|*.DT1|Level 2 (*.DT2)|*.DT2");
    EXPECT_EQ(request.filterIndex, 0);
    const long choices = wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE |
                         wxFD_CHANGE_DIR;
    EXPECT_EQ(request.style & choices, c.style);
}

TEST_P(Browse, CancelKeepsTheFieldAndAChoiceReplacesAllOfIt) {
    const BrowseCase& c = GetParam();
    wxTextCtrl* field = (this->*c.field)();
    wxTextCtrl* other = (this->*c.otherField)();
    writeFile(dir / "n45.dt1", {'c', 'e', 'l', 'l'});
    field->SetValue("typed by hand.dt1");
    other->SetValue("other.dt2");
    const std::vector<std::string> before = dir.entries();
    const Bytes cell = readFile(dir / "n45.dt1");

    DialogLog seen;
    answering([&] { c.trigger(*this); }, AnswerDialog(&seen, wxID_CANCEL));
    EXPECT_EQ(field->GetValue(), "typed by hand.dt1");

    answering([&] { c.trigger(*this); }, AnswerDialog(&seen, wxString::FromUTF8(dir / c.chosen)));
    EXPECT_EQ(field->GetValue().utf8_string(), dir / c.chosen);
    EXPECT_EQ(other->GetValue(), "other.dt2");
    // A conversion would have shown a box, which the hook fails on.
    EXPECT_EQ(dir.entries(), before) << "nothing created";
    EXPECT_TRUE(readFile(dir / "n45.dt1") == cell) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, Browse,
    ::testing::Values(
        BrowseCase{"LoadBrowseButton", [](WindowTest& t) { t.click(t.loadBrowseButton()); }, &WindowTest::loadField,
                   &WindowTest::saveField, "Load DTED File", "~/", wxFD_OPEN, "n45.dt1"},
        BrowseCase{"SaveBrowseButton", [](WindowTest& t) { t.click(t.saveBrowseButton()); }, &WindowTest::saveField,
                   &WindowTest::loadField, "Save DTED File", "C:\\", wxFD_SAVE, "n45.dt2"},
        BrowseCase{"MenuLoad", [](WindowTest& t) { t.chooseMenu(ID_LOAD); }, &WindowTest::loadField,
                   &WindowTest::saveField, "Load DTED File", "", wxFD_OPEN, "n45.dt1"},
        BrowseCase{"MenuSaveTo", [](WindowTest& t) { t.chooseMenu(ID_SAVE); }, &WindowTest::saveField,
                   &WindowTest::loadField, "Save DTED File", "", wxFD_SAVE, "n45.dt2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
