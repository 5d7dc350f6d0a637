#include "existing_outputs.h"

#include <filesystem>

#include "cell_search.h"
#include "path_text.h"

namespace harlune_ui {

ExistingOutputs findExistingOutputs(const FolderRequest& request) {
    const CellSearch search =
        findCells({pathBytes(request.inputFolder)}, pathBytes(request.outputFolder), request.level);
    ExistingOutputs found;
    for (const CellJob& cell : search.cells) {
        ++found.cells;
        // As the batch counts them: anything but a folder holds the name.
        std::error_code error;
        const auto status = std::filesystem::symlink_status(cell.output, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) ++found.existing;
    }
    return found;
}

}  // namespace harlune_ui
