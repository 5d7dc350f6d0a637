/*
 * Turns the user's choices in a dialog into a MakeRequest, and a MakeRequest into arguments for
 * harlune-make. The constructor builds the controls and then fills them through setRequest() from
 * what wxConfig remembers; request() reads them back. The header text fields carry their
 * command-line option as window name, and by that name request(), setRequest() and checkAdvanced()
 * find the matching entry of dted::producerFields(). The OK button is enabled only with sources
 * and an output folder present, and closes the dialog only once checkAdvanced() accepts the
 * advanced text fields.
 */
#include "ui/make_choice_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/collpane.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "ui/browse_row.h"
#include "ui/dialog_folders.h"
#include "ui/folder_choice_dialog.h"
#include "ui/path_text.h"

namespace harlune_ui {

namespace {

// Just these four choices last between sessions. The header fields, datum, nodata value and check
// boxes start from the defaults of MakeRequest each time.
const char* const kSourcesKey = "/MakeCells/Sources";
const char* const kOutputFolderKey = "/MakeCells/OutputFolder";
const char* const kLevelKey = "/MakeCells/Level";
const char* const kResamplingKey = "/MakeCells/Resampling";

// harlune-make's methods, its default first, and how the dialog names them.
const struct {
    // Both the argument after --resampling and the text stored in the configuration, so a changed
    // spelling makes a stored choice fall back to the first entry.
    const char* option;
    const char* label;
} kResamplings[] = {{"bilinear", "Bilinear"}, {"nearest", "Nearest"}, {"cubic", "Cubic"}, {"average", "Average"}};

// The header fields shown as text, as the dialog names them; security is
// a choice of its own.
const struct {
    // Also the window name of the text field, by which producerField() finds the header field
    // again.
    const char* option;
    const char* label;
    const char* hint;  // what an empty field stands for
} kHeaderLabels[] = {
    {"--release-markings", "Release markings", ""},
    {"--handling", "Handling description", ""},
    {"--merge-version", "Match/merge version", ""},
    {"--maintenance-date", "Maintenance date", ""},
    {"--merge-date", "Merge date", ""},
    {"--maintenance-code", "Maintenance code", ""},
    {"--collection-system", "Collection system", ""},
    {"--absolute-horizontal-accuracy", "Absolute horizontal accuracy (m)", "NA"},
    {"--absolute-vertical-accuracy", "Absolute vertical accuracy (m)", "NA"},
    {"--relative-horizontal-accuracy", "Relative horizontal accuracy (m)", "NA"},
    {"--relative-vertical-accuracy", "Relative vertical accuracy (m)", "NA"},
};

// The codes and labels run in parallel: entry i of the choice shows label i and stands for code i,
// so both arrays must keep the same order and length.
const char* const kSecurityCodes[] = {"U", "R", "C", "S"};
const char* const kSecurityLabels[] = {"U (unclassified)", "R (restricted)", "C (confidential)", "S (secret)"};

// harlune-make's words for what the sources' heights are above, the
// source's own say first.
const struct {
    // The empty option of the first entry makes makeArguments() leave out --source-vertical-datum
    // altogether.
    const char* option;
    const char* label;
} kSourceDatums[] = {{"", "From the source"},
                     {"egm96", "EGM96"},
                     {"egm2008", "EGM2008"},
                     {"ellipsoid", "Ellipsoid"},
                     {"as-labelled", "As labelled"}};

const char* const kCompilationDateOption = "--compilation-date";
const char* const kSourceNoDataOption = "--source-nodata";
const char* const kCompilationDateWords = "YYMM with a month from 01 to 12";
const char* const kSourceNoDataWords = "a number, the value the source stores where it has no data";

// Finds a header field by its option text. A name that matches nothing yields the first field
// instead of an error, so the options in kHeaderLabels must be spelled just as in the producer
// table.
const dted::ProducerField& producerField(const char* option) {
    for (const auto& field : dted::producerFields()) {
        if (std::string(field.option) == option) return field;
    }
    return dted::producerFields().front();
}

// What `value` of a header field must be instead, in harlune-make's words;
// empty when harlune-make takes it. Empty stands for the default where
// that is blank or NA.
std::string headerRefusal(const dted::ProducerField& field, const std::string& value) {
    // An empty accuracy passes because request() sends NA in its place. For other fields the
    // member pointer picks the default out of a fresh ProducerValues, and empty passes only if
    // that default is blank.
    if (value.empty() && (field.syntax == dted::FieldSyntax::Accuracy || (dted::ProducerValues{}.*field.value).empty()))
        return "";
    // The length is counted in bytes of UTF-8, not in letters.
    if (!value.empty() && value.size() <= dted::widthOf(field) && dted::followsSyntax(field.syntax, value)) return "";
    std::string words = dted::syntaxWords(field.syntax);
    // Only free text gets its width added to the words; for the other kinds the words of the
    // syntax are given alone.
    if (field.syntax == dted::FieldSyntax::Text)
        words += ", up to " + std::to_string(dted::widthOf(field)) + " characters";
    return words;
}

// Empty is fine, since makeArguments() then passes no date. "0000" is refused here whatever the
// syntax test says of it.
bool isCompilationDate(const std::string& value) {
    return value.empty() ||
           (value.size() == 4 && value != "0000" && dted::followsSyntax(dted::FieldSyntax::YearMonth, value));
}

// A finite number written whole, as harlune-make reads a nodata value.
bool isNoData(const std::string& value) {
    if (value.empty()) return true;
    // strtod() skips leading white space by itself, so " 5" would pass the test below without
    // this.
    if (std::isspace(static_cast<unsigned char>(value[0]))) return false;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // The whole text must be used up: "-32768" is taken, while "12m" stops at the m and is
    // refused. "nan" and "inf" do parse, and "1e999" overflows to infinity, so the finite test is
    // what refuses them.
    return end == value.c_str() + value.size() && std::isfinite(number);
}

// An option that is not in the table selects entry 0, "From the source".
int sourceDatumIndex(const wxString& option) {
    for (size_t i = 0; i < std::size(kSourceDatums); ++i) {
        if (option == kSourceDatums[i].option) return static_cast<int>(i);
    }
    return 0;
}

int securityIndex(const std::string& code) {
    for (size_t i = 0; i < std::size(kSecurityCodes); ++i) {
        if (code == kSecurityCodes[i]) return static_cast<int>(i);
    }
    return 0;
}

// The value -1 also ties levels to entries of the choice: entry = level + 1, so automatic is entry
// 0 and Level 2 is entry 3.
constexpr int kAutomaticLevel = -1;
constexpr int kSourceRows = 4;

// GTK matches patterns case-sensitively: both cases of each extension.
const char* const kSourceWildcard =
    "Elevation models|*.tif;*.TIF;*.tiff;*.TIFF;*.hgt;*.HGT;*.zip;*.ZIP;*.gz;*.GZ;*.vrt;*.VRT;*.asc;*.ASC;"
    "*.img;*.IMG;*.dt0;*.DT0;*.dt1;*.DT1;*.dt2;*.DT2|"
    "All files (*)|*";

wxArrayString linesOf(const wxString& text) {
    wxArrayString lines;
    for (const wxString& line : wxStringTokenize(text, "\n", wxTOKEN_STRTOK)) {
        const wxString path = wxString(line).Trim().Trim(false);
        if (!path.empty()) lines.Add(path);
    }
    return lines;
}

// The reverse of linesOf(). The NUL turns off wxJoin()'s escaping, which linesOf() would not undo,
// so backslashes in a path stay as they are.
wxString joined(const wxArrayString& lines) { return wxJoin(lines, '\n', '\0'); }

// An unknown or empty option, as when nothing is stored yet, gives entry 0, bilinear.
int resamplingIndex(const wxString& option) {
    for (size_t i = 0; i < std::size(kResamplings); ++i) {
        if (option == kResamplings[i].option) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace

// Builds the arguments shared by the listing and the real run. The caller's own options must go in
// through `options`, as anything appended to the result would be read as a source.
std::vector<std::string> makeArguments(const MakeRequest& request, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"-o", pathBytes(request.outputFolder)};
    // Automatic is expressed by leaving --level out, so -1 never reaches the command line.
    if (request.level != kAutomaticLevel) {
        arguments.push_back("--level");
        arguments.push_back(std::to_string(request.level));
    }
    const dted::ProducerValues defaults;
    for (const auto& field : dted::producerFields()) {
        const std::string& value = request.header.*field.value;
        // Only values that differ from the defaults are passed, so an untouched Advanced pane adds
        // no header options.
        if (value == defaults.*field.value) continue;
        arguments.push_back(field.option);
        arguments.push_back(value);
    }
    // For these options an empty value means not set: the option name is left out with it.
    const auto add = [&arguments](const char* option, const wxString& value) {
        if (value.empty()) return;
        arguments.push_back(option);
        arguments.push_back(value.utf8_string());
    };
    add(kCompilationDateOption, request.compilationDate);
    add("--source-vertical-datum", request.sourceVerticalDatum);
    if (request.keepHeights) arguments.push_back("--keep-heights");
    add(kSourceNoDataOption, request.sourceNoData);
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Past "--", a source named like an option is still a source.
    arguments.push_back("--");
    for (const wxString& source : request.sources) arguments.push_back(pathBytes(source));
    return arguments;
}

MakeRequest rememberedMakeRequest() {
    wxConfigBase* config = wxConfigBase::Get();
    MakeRequest request;
    request.sources = linesOf(config->Read(kSourcesKey, wxEmptyString));
    request.outputFolder = config->Read(kOutputFolderKey, wxEmptyString);
    const long level = config->ReadLong(kLevelKey, kAutomaticLevel);
    // Checked while still a long, before the narrowing to int. A stored 7 or -5 becomes automatic,
    // which keeps the selection made from it within the four entries of the choice.
    request.level = level >= kAutomaticLevel && level <= 2 ? static_cast<int>(level) : kAutomaticLevel;
    // Going through the table turns stored text that names no method into the default, so the
    // request always holds a method from the table.
    request.resampling = kResamplings[resamplingIndex(config->Read(kResamplingKey, wxEmptyString))].option;
    return request;
}

void rememberMakeRequest(const MakeRequest& request) {
    wxConfigBase* config = wxConfigBase::Get();
    // The list is stored as one string with a newline between paths, which linesOf() splits again
    // on reading.
    config->Write(kSourcesKey, joined(request.sources));
    config->Write(kOutputFolderKey, request.outputFolder);
    config->Write(kLevelKey, static_cast<long>(request.level));
    config->Write(kResamplingKey, request.resampling);
    // Written out now, not when the configuration object is destroyed.
    config->Flush();
}

MakeChoiceDialog::MakeChoiceDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, kMakeCellsTitle) {
    auto* rows = new wxFlexGridSizer(3, wxSize(8, 8));
    // Spare width goes to the fields and spare height to the sources, the only row with more than
    // one line.
    rows->AddGrowableCol(1);
    rows->AddGrowableRow(0);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    GetSizer()->Add(rows, 1, wxEXPAND | wxALL, 12);

    sourcesField =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_DONTWRAP);
    // Room for five character heights: with characters 16 pixels high that is at least 80 pixels.
    sourcesField->SetMinSize(wxSize(420, sourcesField->GetCharHeight() * (kSourceRows + 1)));
    addBrowseRow(this, rows, "Sources:", sourcesField)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxArrayString current = linesOf(sourcesField->GetValue());
        wxFileDialog dialog(this, "Elevation models to make cells from",
                            startFolder(current.empty() ? wxString() : current[0]), wxEmptyString, kSourceWildcard,
                            wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return;
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        // The chosen files replace the list; they are not added to it. A cancelled dialog has
        // already returned and leaves the list alone.
        sourcesField->SetValue(joined(chosen));
        if (!chosen.empty()) rememberFileFolder(chosen[0]);
    });

    outputField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(420, -1));
    addBrowseRow(this, rows, "Output folder:", outputField)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxDirDialog dialog(this, "Folder to write the cells into",
                           outputField->IsEmpty() ? startFolder(wxEmptyString) : outputField->GetValue());
        if (dialog.ShowModal() != wxID_OK) return;
        outputField->SetValue(dialog.GetPath());
        rememberFolder(dialog.GetPath());
    });

    rows->Add(new wxStaticText(this, wxID_ANY, "Level:"), 0, wxALIGN_CENTER_VERTICAL);
    levelChoice = new wxChoice(this, wxID_ANY);
    // Must stay the first entry, with the levels after it in rising order, because request() and
    // setRequest() compute the level from the position.
    levelChoice->Append("Automatic (from the sources' spacing)");
    for (int level = 0; level <= 2; ++level) levelChoice->Append(levelLabel(level));
    rows->Add(levelChoice, 0);
    rows->AddStretchSpacer();

    rows->Add(new wxStaticText(this, wxID_ANY, "Resampling:"), 0, wxALIGN_CENTER_VERTICAL);
    resamplingChoice = new wxChoice(this, wxID_ANY);
    for (const auto& method : kResamplings) resamplingChoice->Append(method.label);
    rows->Add(resamplingChoice, 0);
    rows->AddStretchSpacer();

    // The grid fills its cells in order, three to a row. The spacers before and after the box keep
    // it under the fields; leaving one out would shift it.
    rows->AddStretchSpacer();
    skipExistingBox = new wxCheckBox(this, wxID_ANY, "Leave cells already made alone");
    rows->Add(skipExistingBox, 0);
    rows->AddStretchSpacer();

    // Beside the buttons, no taller than they are: collapsed, the dialog
    // looks as it does without it.
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    advancedPane = new wxCollapsiblePane(this, wxID_ANY, "Advanced");
    bottom->Add(advancedPane, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    bottom->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_BOTTOM);
    GetSizer()->Add(bottom, 0, wxEXPAND | wxALL, 12);
    // Only the wording changes. The button keeps wxID_OK, which the handlers below are bound to.
    FindWindow(wxID_OK)->SetLabel("Make");

    wxWindow* pane = advancedPane->GetPane();
    auto* fields = new wxFlexGridSizer(2, wxSize(8, 4));
    fields->AddGrowableCol(1);
    const auto addRow = [pane, fields](const wxString& label, wxWindow* control) {
        fields->Add(new wxStaticText(pane, wxID_ANY, label + ":"), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(control, 0, wxEXPAND);
    };
    const auto addText = [pane, &addRow](const char* option, const wxString& label, const char* hint) {
        // The option becomes the window name, which is how the value finds its header field later.
        auto* text = new wxTextCtrl(pane, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, option);
        if (hint[0] != '\0') text->SetHint(hint);
        addRow(label, text);
        return text;
    };
    securityChoice =
        new wxChoice(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "--security");
    for (const char* label : kSecurityLabels) securityChoice->Append(label);
    addRow("Security classification", securityChoice);
    for (const auto& field : kHeaderLabels) {
        headerFields.push_back(addText(field.option, field.label, field.hint));
        // Placed here only for its position on the screen. The date stays out of headerFields
        // because it has its own member in the request and its own check.
        if (std::string(field.option) == "--collection-system")
            compilationDateField = addText(kCompilationDateOption, "Compilation date", "this month");
    }
    sourceDatumChoice = new wxChoice(pane, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                     wxDefaultValidator, "--source-vertical-datum");
    for (const auto& datum : kSourceDatums) sourceDatumChoice->Append(datum.label);
    addRow("Source vertical datum", sourceDatumChoice);
    // An empty label cell, so that the box stands in the column of the fields.
    fields->AddStretchSpacer();
    keepHeightsBox = new wxCheckBox(pane, wxID_ANY, "Keep heights above EGM2008 (label E08)", wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "--keep-heights");
    fields->Add(keepHeightsBox, 0);
    sourceNoDataField = addText(kSourceNoDataOption, "Source nodata value", "none");
    problemText = new wxStaticText(pane, wxID_ANY, wxEmptyString);
    problemText->SetForegroundColour(*wxRED);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(fields, 0, wxEXPAND);
    column->Add(problemText, 0, wxEXPAND | wxTOP, 8);
    pane->SetSizer(column);

    // A refused value is named as the user leaves its field, not only at
    // the end.
    for (wxWindow* field : pane->GetChildren()) {
        // Runs after the pane's controls are made, since it binds to the children present at this
        // moment. A field added further down would not be checked on leaving it.
        if (!wxDynamicCast(field, wxTextCtrl)) continue;
        field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            checkAdvanced();
            // The control needs the focus event for its own handling, so it is passed on whatever
            // the check found.
            event.Skip();
        });
    }
    // The dialog takes its new best size as the user opens or closes the pane.
    advancedPane->Bind(wxEVT_COLLAPSIBLEPANE_CHANGED, [this](wxCollapsiblePaneEvent&) { Fit(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event) {
            // Without Skip() the event ends here and the dialog's own OK handling never runs, so a
            // refused value keeps the dialog open with its message.
            if (checkAdvanced()) event.Skip();
        },
        wxID_OK);
    // Has to follow the creation of the controls, as setRequest() writes to them without testing
    // for null.
    setRequest(rememberedMakeRequest());
    // Without sources and a folder there is nothing to run.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            // Uses the same splitting as request(), so a sources field holding just blank lines
            // counts as empty and the button stays disabled.
            event.Enable(!linesOf(sourcesField->GetValue()).empty() && !outputField->IsEmpty());
        },
        wxID_OK);
    Fit();
}

MakeRequest MakeChoiceDialog::request() const {
    MakeRequest request;
    request.sources = linesOf(sourcesField->GetValue());
    request.outputFolder = outputField->GetValue();
    // Entry 0 gives 0 + -1 = -1, automatic; entry 3 gives Level 2.
    request.level = levelChoice->GetSelection() + kAutomaticLevel;
    // GetSelection() is -1 when nothing is selected; max() turns that into the first entry, so the
    // table is never indexed below 0.
    request.resampling = kResamplings[std::max(0, resamplingChoice->GetSelection())].option;
    request.skipExisting = skipExistingBox->GetValue();
    request.header.security = kSecurityCodes[std::max(0, securityChoice->GetSelection())];
    for (wxTextCtrl* text : headerFields) {
        const dted::ProducerField& field = producerField(text->GetName().utf8_string().c_str());
        const std::string value = text->GetValue().utf8_string();
        // The member pointer writes to the member of the header that this field stands for, so a
        // new row in kHeaderLabels needs no code here. An accuracy left empty becomes NA.
        request.header.*field.value =
            value.empty() && field.syntax == dted::FieldSyntax::Accuracy ? std::string("NA") : value;
    }
    request.compilationDate = compilationDateField->GetValue();
    request.sourceVerticalDatum = kSourceDatums[std::max(0, sourceDatumChoice->GetSelection())].option;
    request.keepHeights = keepHeightsBox->GetValue();
    request.sourceNoData = sourceNoDataField->GetValue();
    return request;
}

// The counterpart of request(): each conversion here must mirror the one there, or a request would
// change by passing through the dialog.
void MakeChoiceDialog::setRequest(const MakeRequest& request) {
    sourcesField->SetValue(joined(request.sources));
    outputField->SetValue(request.outputFolder);
    levelChoice->SetSelection(request.level - kAutomaticLevel);
    resamplingChoice->SetSelection(resamplingIndex(request.resampling));
    skipExistingBox->SetValue(request.skipExisting);
    securityChoice->SetSelection(securityIndex(request.header.security));
    for (wxTextCtrl* text : headerFields) {
        const dted::ProducerField& field = producerField(text->GetName().utf8_string().c_str());
        const std::string& value = request.header.*field.value;
        // NA is shown as an empty field, so the grey hint appears and request() turns it back into
        // NA. ChangeValue() sets the text without sending a text event.
        text->ChangeValue(field.syntax == dted::FieldSyntax::Accuracy && value == "NA" ? std::string() : value);
    }
    compilationDateField->ChangeValue(request.compilationDate);
    sourceDatumChoice->SetSelection(sourceDatumIndex(request.sourceVerticalDatum));
    keepHeightsBox->SetValue(request.keepHeights);
    sourceNoDataField->ChangeValue(request.sourceNoData);
    // A message about the earlier values no longer applies to the new ones.
    problemText->SetLabel(wxEmptyString);
}

wxString MakeChoiceDialog::problem() const { return problemText->GetLabel(); }

// Looks at the header fields, then the compilation date, then the nodata value, and reports just
// the first refusal. The message label is the only thing that holds the result, and problem()
// reads it from there.
bool MakeChoiceDialog::checkAdvanced() {
    wxTextCtrl* refused = nullptr;
    std::string words;
    for (wxTextCtrl* text : headerFields) {
        // The field's rule is found by its window name, and empty words mean the value is
        // accepted.
        words = headerRefusal(producerField(text->GetName().utf8_string().c_str()), text->GetValue().utf8_string());
        if (!words.empty()) {
            refused = text;
            break;
        }
    }
    if (!refused && !isCompilationDate(compilationDateField->GetValue().utf8_string())) {
        refused = compilationDateField;
        words = kCompilationDateWords;
    }
    if (!refused && !isNoData(sourceNoDataField->GetValue().utf8_string())) {
        refused = sourceNoDataField;
        words = kSourceNoDataWords;
    }
    if (!refused) {
        problemText->SetLabel(wxEmptyString);
        return true;
    }
    // The label beside the field, as the user reads it.
    wxString label;
    // The label is found by position: addRow() puts it into the sizer right before its control, so
    // the item before the refused field is its text. Anything placed between the two would be
    // taken for the label.
    const wxSizerItemList& cells = refused->GetContainingSizer()->GetChildren();
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        if ((*cell)->GetWindow() == refused && cell != cells.begin())
            label = (*std::prev(cell))->GetWindow()->GetLabel().BeforeLast(':');
    }
    // Gives, for example, "Compilation date takes YYMM with a month from 01 to 12."; the colon of
    // the label was cut off above.
    problemText->SetLabel(label + " takes " + wxString::FromUTF8(words) + ".");
    // The message sits inside the pane, so a collapsed one is opened first or the user would see
    // no reason for the refusal. Fit() is called directly, as the pane's event is meant for
    // changes by the user.
    if (advancedPane->IsCollapsed()) {
        advancedPane->Expand();
        Fit();
    } else {
        // The pane is open already: its contents are laid out again for the new message, and the
        // dialog keeps its size.
        advancedPane->GetPane()->Layout();
    }
    return false;
}

}  // namespace harlune_ui
