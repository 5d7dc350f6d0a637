// A question answered by one of its named choices or by Cancel, which comes
// last. GTK's message box sets Cancel between the two choices of a
// Yes/No/Cancel question, where it reads as a third choice.
#pragma once

#include <wx/dialog.h>

#include <initializer_list>

namespace harlune_ui {

struct Choice {
    int id;  // what ShowModal returns for it
    wxString label;
};

class QuestionDialog : public wxDialog {
public:
    // `choices` in the order shown, Cancel after them; Return answers
    // `defaultId`, Escape and the close box answer Cancel.
    QuestionDialog(wxWindow* parent, const wxString& title, const wxString& question,
                   std::initializer_list<Choice> choices, int defaultId);

    const wxString& question() const { return question_; }

private:
    wxString question_;
};

}  // namespace harlune_ui
