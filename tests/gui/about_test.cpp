// The About box: modal, with the program's name, version, description and
// copyright line, the description wrapped to a paragraph's width.
#include <wx/arrstr.h>
#include <wx/generic/aboutdlgg.h>
#include <wx/stattext.h>

#include <algorithm>

#include "dialog_answers.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

struct AboutBox {
    std::vector<std::string> texts;  // the title, then each text, its lines joined by spaces
    int width = 0;
    int charWidth = 0;
    int longestLine = 0;  // in pixels
};

void collectTexts(wxWindow* window, AboutBox& box) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) {
            wxString text = label->GetLabel();
            for (const wxString& line : wxSplit(text, '\n', '\0'))
                box.longestLine = std::max(box.longestLine, label->GetTextExtent(line).x);
            text.Replace("\n", " ");
            box.texts.push_back(text.utf8_string());
        }
        collectTexts(child, box);
    }
}

class ReadAboutBox : public wxExpectModalBase<wxGenericAboutDialog, ReadAboutBox> {
public:
    explicit ReadAboutBox(AboutBox* box) : box_(box) {}

protected:
    int OnInvoked(wxGenericAboutDialog* dialog) const override {
        box_->texts.push_back(dialog->GetTitle().utf8_string());
        collectTexts(dialog, *box_);
        box_->width = dialog->GetSize().x;
        box_->charWidth = dialog->GetCharWidth();
        return wxID_OK;
    }

private:
    AboutBox* box_;
};

using About = WindowTest;

TEST_F(About, ShowsNameVersionDescriptionAndCopyrightModally) {
    AboutBox box;
    // The hook sees only dialogs shown modally.
    answering([&] { chooseMenu(ID_ABOUT); }, ReadAboutBox(&box));
    EXPECT_EQ(box.texts, (std::vector<std::string>{
                             "About Harlune",
                             "Harlune 1.1.0",
                             "Copyright \xc2\xa9 2026 The Harlune developers",
                             "Harlune converts DTED elevation cells between Levels 0, 1 and 2, makes them from other "
                             "elevation models, checks deliveries of them and shows what they hold.",
                         }));
    // About fifty characters a line, not the whole description on one.
    EXPECT_LE(box.longestLine, 50 * box.charWidth);
    EXPECT_LE(box.width, 60 * box.charWidth);
}

}  // namespace
