#include "convert_command.h"

#include <sys/stat.h>

#include "convertLevel1_Level2.h"
#include "dtedFunctions.h"
#include "messages.h"

namespace dted {

namespace {

ConvertOutcome failed(std::string message, std::string detail) {
    return {ConvertStatus::Failed, Result::failure(std::move(message), std::move(detail))};
}

ConvertOutcome failed(Result result) { return {ConvertStatus::Failed, std::move(result)}; }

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

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ConvertOutcome runConvertCommand(const std::string& inputPath, const std::string& outputPath,
                                 const OverwriteQuestion& mayOverwrite, const DamageQuestion& /*mayConvertDamaged*/,
                                 RunOptions /*options*/) {
    if (!passesExtensionTest(inputPath)) return failed(text::kInputInvalid, inputPath);
    if (!passesExtensionTest(outputPath)) return failed(text::kOutputInvalid, outputPath);

    const char inputLevel = levelOf(inputPath);
    const char outputLevel = levelOf(outputPath);
    const bool convert = inputLevel == '1' && outputLevel == '2';
    if (!convert && inputLevel != outputLevel) {
        return failed(text::levelPairRefused(inputLevel, outputLevel), inputPath + " -> " + outputPath);
    }

    if (!fileExists(inputPath)) return failed(text::kInputMissing, inputPath);
    if (Result read = getDTEDData(inputPath); !read.ok) return failed(std::move(read));
    if (convert && !convertLevel1_Level2()) return failed(text::kNotLevel1, inputPath);

    if (fileExists(outputPath) && !mayOverwrite(text::kOverwriteQuestion)) {
        return {ConvertStatus::Declined, Result::success()};
    }
    if (Result written = writeDTEDData(outputPath); !written.ok) return failed(std::move(written));
    return {ConvertStatus::Written, {true, text::kWritten, outputPath}};
}

}  // namespace dted
