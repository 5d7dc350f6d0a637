// The About box: modal, with the program's name, version, description and
// copyright line.
#include <wx/generic/aboutdlgg.h>
#include <wx/stattext.h>

#include "dialog_answers.h"
#include "ui/ids.h"
#include "window_fixture.h"

namespace {

void collectTexts(wxWindow* window, std::vector<std::string>& texts) {
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) texts.push_back(label->GetLabel().utf8_string());
        collectTexts(child, texts);
    }
}

class ReadAboutBox : public wxExpectModalBase<wxGenericAboutDialog, ReadAboutBox> {
public:
    explicit ReadAboutBox(std::vector<std::string>* texts) : texts_(texts) {}

protected:
    int OnInvoked(wxGenericAboutDialog* dialog) const override {
        texts_->push_back(dialog->GetTitle().utf8_string());
        collectTexts(dialog, *texts_);
        return wxID_OK;
    }

private:
    std::vector<std::string>* texts_;
};

using About = WindowTest;

TEST_F(About, ShowsNameVersionDescriptionAndCopyrightModally) {
    std::vector<std::string> texts;
    // The hook sees only dialogs shown modally.
    answering([&] { chooseMenu(ID_ABOUT); }, ReadAboutBox(&texts));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "About Harlune",
                         "Harlune 1.1.0",
                         "Copyright \xc2\xa9 2026 The Harlune developers",
                         "Harlune converts DTED elevation cells between Levels 0, 1 and 2, makes them from other "
                         "elevation models, checks deliveries of them and shows what they hold.",
                     }));
}

}  // namespace
