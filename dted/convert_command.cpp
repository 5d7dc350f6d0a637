#include "convert_command.h"

#include <sys/stat.h>

#include <cerrno>

#include "convertLevel1_Level2.h"
#include "dtedFunctions.h"
#include "messages.h"

namespace dted {

namespace {

ConvertOutcome failed(std::string message, std::string detail) {
    return {ConvertStatus::Failed, Result::failure(std::move(message), std::move(detail))};
}

ConvertOutcome failed(Result result) { return {ConvertStatus::Failed, std::move(result)}; }

// Only absence is "does not exist"; a path the system will not follow (no
// search permission, too long, a loop of links) is reported with its reason.
Result inputReachable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? Result::failure(text::kInputMissing, path) : Result::success();
    }
    if (errno == ENOENT || errno == ENOTDIR) return Result::failure(text::kInputMissing, path);
    return Result::failure(text::kCouldNotOpen, systemReason(path, errno));
}

// A link pointing nowhere still holds the name: it is an output that exists.
bool outputExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

bool passesExtensionTest(const std::string& path) {
    const auto dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return extension.size() == 3 && extension[0] == 'D' && extension[1] == 'T';
}

char levelOf(const std::string& path) { return path.empty() ? '\0' : path.back(); }

ConvertOutcome runConvertCommand(const std::string& inputPath, const std::string& outputPath,
                                 const OverwriteQuestion& mayOverwrite, const DamageQuestion& /*mayConvertDamaged*/,
                                 RunOptions options) {
    if (!passesExtensionTest(inputPath)) return failed(text::kInputInvalid, inputPath);
    if (!passesExtensionTest(outputPath)) return failed(text::kOutputInvalid, outputPath);

    const char inputLevel = levelOf(inputPath);
    const char outputLevel = levelOf(outputPath);
    const bool convert = inputLevel == '1' && outputLevel == '2';
    if (!convert && inputLevel != outputLevel) {
        return failed(text::levelPairRefused(inputLevel, outputLevel), inputPath + " -> " + outputPath);
    }

    if (Result reachable = inputReachable(inputPath); !reachable.ok) return failed(std::move(reachable));
    if (Result read = getDTEDData(inputPath); !read.ok) return failed(std::move(read));
    if (convert && !convertLevel1_Level2()) return failed(text::kNotLevel1, inputPath);

    // Without a Yes, an output that appears meanwhile is not replaced either.
    WriteOptions write{ReplacePolicy::KeepExisting, options.sync};
    if (outputExists(outputPath)) {
        if (!mayOverwrite(text::kOverwriteQuestion)) return {ConvertStatus::Declined, Result::success()};
        write.replace = ReplacePolicy::Replace;
    }
    if (Result written = writeDTEDData(outputPath, write); !written.ok) return failed(std::move(written));
    return {ConvertStatus::Written, {true, text::kWritten, outputPath}};
}

}  // namespace dted
