// File > Make cells from elevation model...: the sources, folder, level,
// resampling and advanced options asked for, harlune-make run beside the
// window as a folder conversion runs harlune-convert, and its summary at the
// end.
#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <sstream>

#include "ui/convert_program.h"
#include "ui/existing_outputs.h"
#include "ui/folder_progress_dialog.h"
#include "ui/main_frame.h"
#include "ui/make_choice_dialog.h"
#include "ui/path_text.h"

namespace {

wxString notInstalled() {
    // Keeps the folder of the running executable and swaps the file name: a program in /opt/h/bin
    // gives /opt/h/bin/harlune-make.
    wxFileName expected(wxStandardPaths::Get().GetExecutablePath());
    expected.SetFullName("harlune-make");
    return "Cells cannot be made from elevation models: harlune-make is not installed\n" + expected.GetFullPath() +
           " is missing; it comes with Harlune where GDAL's library is.";
}

// Reads a stream to its end in pieces of up to 4096 bytes. A null stream gives an empty string,
// and a read that brings nothing ends the loop even if the end is not reported yet, so it cannot
// spin.
std::string everything(wxInputStream* stream) {
    std::string bytes;
    char buffer[4096];
    while (stream && !stream->Eof()) {
        stream->Read(buffer, sizeof buffer);
        if (stream->LastRead() == 0) break;
        bytes.append(buffer, stream->LastRead());
    }
    return bytes;
}

// The outputs a run would write, as harlune-make lists them; false, with
// its own words, when it refuses the sources.
bool listOutputs(const wxString& program, const harlune_ui::MakeRequest& request, std::vector<std::string>* outputs,
                 wxString* error) {
    // These two own the bytes that argv points into. They must stay alive and unchanged until
    // wxExecute() returns.
    const std::string programBytes = harlune_ui::pathBytes(program);
    const std::vector<std::string> arguments = harlune_ui::makeArguments(request, {"--list-cells"});
    std::vector<const char*> argv = {programBytes.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    // This form of wxExecute() takes no count and reads up to the null pointer.
    argv.push_back(nullptr);
    // Run to its end with its output gathered as it comes, so that a long
    // list never stalls it.
    wxProcess process;
    // Must come before wxExecute(): without it the process has no streams to read the list or the
    // error from.
    process.Redirect();
    wxBusyCursor busy;
    const long status = wxExecute(argv.data(), wxEXEC_SYNC, &process);
    const std::string said = everything(process.GetInputStream());
    // Covers both a refusal by the program and a failed launch, for which a synchronous
    // wxExecute() returns -1. Nothing is added to the outputs then.
    if (status != 0) {
        *error = "The cells could not be made.\n" + harlune_ui::shownText(everything(process.GetErrorStream())).Trim();
        return false;
    }
    const std::string folder = harlune_ui::pathBytes(request.outputFolder);
    std::istringstream lines(said);
    // Each line is a path relative to the output folder: "a/b.dt1" with the folder /data becomes
    // /data/a/b.dt1.
    std::string relative;
    while (std::getline(lines, relative)) outputs->push_back(folder + "/" + relative);
    return true;
}

// Stop stands for a cancelled question as well as a failed listing. The caller tells them apart by
// the error text, which is filled only for the failure.
enum class Settled { Go, Stop };

// When cells are already there and the user has not said to leave them,
// asks what to do with them.
Settled settleExistingCells(wxWindow* parent, const wxString& program, harlune_ui::MakeRequest& request,
                            wxString* error) {
    if (request.skipExisting) return Settled::Go;
    std::vector<std::string> outputs;
    // Listing runs the whole program once more, which is why a request that already skips existing
    // cells returns before it.
    if (!listOutputs(program, request, &outputs, error)) return Settled::Stop;
    const harlune_ui::ExistingOutputs found = harlune_ui::countExistingOutputs(outputs);
    if (found.existing == 0) return Settled::Go;
    const wxString question = wxString::Format("%d of the %d cells are already made in ", found.existing, found.cells) +
                              request.outputFolder + ".\nReplace them with new ones?";
    switch (harlune_ui::askAboutExistingOutputs(parent, harlune_ui::kMakeCellsTitle, question)) {
        case harlune_ui::ExistingChoice::Replace:
            request.replaceExisting = true;
            return Settled::Go;
        case harlune_ui::ExistingChoice::Leave:
            request.skipExisting = true;
            return Settled::Go;
        case harlune_ui::ExistingChoice::Cancel:
            break;
    }
    return Settled::Stop;
}

harlune_ui::BatchRun makeRun(const wxString& program, const harlune_ui::MakeRequest& request) {
    // Only what is particular to the real run is listed here. The folder, level, header fields and
    // sources come from makeArguments(), which the listing uses too, so both runs work from the
    // same request.
    std::vector<std::string> options = {"--resampling", request.resampling.utf8_string(), "--progress-lines"};
    if (request.skipExisting) options.push_back("--skip-existing");
    if (request.replaceExisting) options.push_back("--force");
    harlune_ui::BatchRun run;
    run.title = harlune_ui::kMakeCellsTitle;
    // A single source is named in full; several are given as a count, which keeps the heading
    // short.
    run.heading = request.sources.size() == 1
                      ? "Making cells from " + request.sources[0]
                      : wxString::Format("Making cells from %zu elevation models", request.sources.size());
    run.program = program;
    run.arguments = harlune_ui::makeArguments(request, options);
    run.destination = request.outputFolder;
    run.doneWord = "Made";
    run.notRun = "The cells could not be made.";
    return run;
}

}  // namespace

void MainFrame::OnMakeCells(wxCommandEvent&) {
    if (RaiseRunningBatch()) return;
    // Looked for before the dialog opens, so the user does not fill it in for a program that is
    // missing.
    const wxString program = harlune_ui::makeProgramPath();
    if (program.empty()) {
        ShowError(notInstalled());
        return;
    }
    harlune_ui::MakeChoiceDialog choice(this);
    if (choice.ShowModal() != wxID_OK) return;
    harlune_ui::MakeRequest request = choice.request();
    if (request.sources.empty() || request.outputFolder.empty()) return;
    // Stored before existing cells are looked for, so the choices are there next time even if the
    // listing fails or the user cancels.
    harlune_ui::rememberMakeRequest(request);
    wxString error;
    // May set skipExisting or replaceExisting in the request, so makeRun() has to come after it.
    if (settleExistingCells(this, program, request, &error) == Settled::Stop) {
        if (!error.empty()) ShowError(error);
        return;
    }
    RunBatch(makeRun(program, request));
}
