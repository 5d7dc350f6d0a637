#include "ui/make_choice_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "ui/browse_row.h"
#include "ui/dialog_folders.h"
#include "ui/folder_choice_dialog.h"
#include "ui/path_text.h"

namespace harlune_ui {

namespace {

const char* const kSourcesKey = "/MakeCells/Sources";
const char* const kOutputFolderKey = "/MakeCells/OutputFolder";
const char* const kLevelKey = "/MakeCells/Level";
const char* const kResamplingKey = "/MakeCells/Resampling";

// harlune-make's methods, its default first, and how the dialog names them.
const struct {
    const char* option;
    const char* label;
} kResamplings[] = {{"bilinear", "Bilinear"}, {"nearest", "Nearest"}, {"cubic", "Cubic"}, {"average", "Average"}};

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

wxString joined(const wxArrayString& lines) { return wxJoin(lines, '\n', '\0'); }

int resamplingIndex(const wxString& option) {
    for (size_t i = 0; i < std::size(kResamplings); ++i) {
        if (option == kResamplings[i].option) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace

std::vector<std::string> makeArguments(const MakeRequest& request, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"-o", pathBytes(request.outputFolder)};
    if (request.level != kAutomaticLevel) {
        arguments.push_back("--level");
        arguments.push_back(std::to_string(request.level));
    }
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
    request.level = level >= kAutomaticLevel && level <= 2 ? static_cast<int>(level) : kAutomaticLevel;
    request.resampling = kResamplings[resamplingIndex(config->Read(kResamplingKey, wxEmptyString))].option;
    return request;
}

void rememberMakeRequest(const MakeRequest& request) {
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kSourcesKey, joined(request.sources));
    config->Write(kOutputFolderKey, request.outputFolder);
    config->Write(kLevelKey, static_cast<long>(request.level));
    config->Write(kResamplingKey, request.resampling);
    config->Flush();
}

MakeChoiceDialog::MakeChoiceDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, kMakeCellsTitle) {
    auto* rows = new wxFlexGridSizer(3, wxSize(8, 8));
    rows->AddGrowableCol(1);
    rows->AddGrowableRow(0);
    SetSizer(new wxBoxSizer(wxVERTICAL));
    GetSizer()->Add(rows, 1, wxEXPAND | wxALL, 12);

    sourcesField =
        new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_DONTWRAP);
    sourcesField->SetMinSize(wxSize(420, sourcesField->GetCharHeight() * (kSourceRows + 1)));
    addBrowseRow(this, rows, "Sources:", sourcesField)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxArrayString current = linesOf(sourcesField->GetValue());
        wxFileDialog dialog(this, "Elevation models to make cells from",
                            startFolder(current.empty() ? wxString() : current[0]), wxEmptyString, kSourceWildcard,
                            wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return;
        wxArrayString chosen;
        dialog.GetPaths(chosen);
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
    levelChoice->Append("Automatic (from the sources' spacing)");
    for (int level = 0; level <= 2; ++level) levelChoice->Append(levelLabel(level));
    rows->Add(levelChoice, 0);
    rows->AddStretchSpacer();

    rows->Add(new wxStaticText(this, wxID_ANY, "Resampling:"), 0, wxALIGN_CENTER_VERTICAL);
    resamplingChoice = new wxChoice(this, wxID_ANY);
    for (const auto& method : kResamplings) resamplingChoice->Append(method.label);
    rows->Add(resamplingChoice, 0);
    rows->AddStretchSpacer();

    rows->AddStretchSpacer();
    skipExistingBox = new wxCheckBox(this, wxID_ANY, "Leave cells already made alone");
    rows->Add(skipExistingBox, 0);
    rows->AddStretchSpacer();

    GetSizer()->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 12);
    FindWindow(wxID_OK)->SetLabel("Make");
    setRequest(rememberedMakeRequest());
    // Without sources and a folder there is nothing to run.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            event.Enable(!linesOf(sourcesField->GetValue()).empty() && !outputField->IsEmpty());
        },
        wxID_OK);
    Fit();
}

MakeRequest MakeChoiceDialog::request() const {
    MakeRequest request;
    request.sources = linesOf(sourcesField->GetValue());
    request.outputFolder = outputField->GetValue();
    request.level = levelChoice->GetSelection() + kAutomaticLevel;
    request.resampling = kResamplings[std::max(0, resamplingChoice->GetSelection())].option;
    request.skipExisting = skipExistingBox->GetValue();
    return request;
}

void MakeChoiceDialog::setRequest(const MakeRequest& request) {
    sourcesField->SetValue(joined(request.sources));
    outputField->SetValue(request.outputFolder);
    levelChoice->SetSelection(request.level - kAutomaticLevel);
    resamplingChoice->SetSelection(resamplingIndex(request.resampling));
    skipExistingBox->SetValue(request.skipExisting);
}

}  // namespace harlune_ui
