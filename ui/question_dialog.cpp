/*
 * Lays out an icon and wrapped text above a right-aligned row of buttons, one for each choice and
 * then Cancel. A click on one of them ends the modal loop with that button's id. The caller
 * therefore tells the answers apart by ShowModal's result, and the choices need distinct ids.
 */
#include "ui/question_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace harlune_ui {

namespace {

// The question's lines wrap at about this many characters, as a message
// box's do.
constexpr int kQuestionWidth = 60;

}  // namespace

QuestionDialog::QuestionDialog(wxWindow* parent, const wxString& title, const wxString& question,
                               std::initializer_list<Choice> choices, int defaultId)
    : wxDialog(parent, wxID_ANY, title), question_(question) {
    auto* message = new wxBoxSizer(wxHORIZONTAL);
    const wxBitmap icon = wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX);
    if (icon.IsOk()) message->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxRIGHT, 12);
    auto* text = new wxStaticText(this, wxID_ANY, question);
    // Wrapped before SetSizerAndFit, which takes the dialog's size from the text's; at 8 pixels a
    // character, lines break at 480.
    text->Wrap(kQuestionWidth * GetCharWidth());
    message->Add(text, 1, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    for (const Choice& choice : choices) {
        auto* button = new wxButton(this, choice.id, choice.label);
        buttons->Add(button, 0, wxLEFT, 8);
        if (choice.id == defaultId) {
            button->SetDefault();
            button->SetFocus();
        }
    }
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxLEFT, 8);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(message, 1, wxEXPAND | wxALL, 12);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(column);
    CentreOnParent();

    SetEscapeId(wxID_CANCEL);
    // Clicks travel up from the buttons to the dialog, so one handler serves them all; wxDialog by
    // itself would not close for a choice's custom id.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { EndModal(event.GetId()); });
}

}  // namespace harlune_ui
