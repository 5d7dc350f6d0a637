// The preview window: the Load field's cell and, beside it, the output cell
// once it exists, each as harlune-info draws it.
#pragma once

#include <wx/frame.h>

#include <string>

class CellPane;

inline const char* const kPreviewFrameName = "preview";

class PreviewFrame : public wxFrame {
public:
    explicit PreviewFrame(wxWindow* parent);

    // Shows both cells afresh; the output pane only when `output` names an
    // existing file.
    void showCells(const std::string& input, const std::string& output);

    CellPane* inputPane() const { return input_; }
    CellPane* outputPane() const { return output_; }

    // Asks where, then writes the pane's picture.
    void savePicture(CellPane* pane);

    static constexpr int kSaveInputPicture = wxID_HIGHEST + 101;
    static constexpr int kSaveOutputPicture = wxID_HIGHEST + 102;

private:
    CellPane* input_;
    CellPane* output_;
};
