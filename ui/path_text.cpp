#include "ui/path_text.h"

#include <wx/strconv.h>

namespace harlune_ui {

namespace {

// The core keeps paths in the file-name encoding, and on Windows in UTF-8,
// making them UTF-16 itself at each call to the system.
const wxMBConv& coreEncoding() {
#ifdef __WINDOWS__
    return wxConvUTF8;
#else
    return *wxConvFileName;
#endif
}

}  // namespace

std::string pathBytes(const wxString& path) {
    const wxCharBuffer bytes = path.mb_str(coreEncoding());
    if (bytes.data()) return std::string(bytes.data(), bytes.length());
    // A name the file-name encoding cannot spell names no existing file;
    // its UTF-8 bytes still let the Convert run say so with the name shown.
    const wxScopedCharBuffer utf8 = path.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString shownText(const std::string& bytes) {
    const wxString text(bytes.c_str(), coreEncoding());
    if (!text.empty() || bytes.empty()) return text;
    const wxString utf8 = wxString::FromUTF8(bytes.c_str(), bytes.size());
    return utf8.empty() ? wxString::From8BitData(bytes.c_str(), bytes.size()) : utf8;
}

}  // namespace harlune_ui
