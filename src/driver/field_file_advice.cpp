/*
 * Finds the examples relative to the program's own folder, so a moved installation still works,
 * and adds their place to the advice when they exist.
 */
#include "driver/field_file_advice.h"

#include <filesystem>
#include <system_error>

#include "platform/process/program_location.h"

std::filesystem::path InstalledExamplesFolder() {
    const std::filesystem::path bin = programFolder();
    if (bin.empty()) return {};
    std::error_code ec;
    // From /usr/bin this gives /usr/share/varnplot/examples; `..` is resolved in the text alone,
    // without following links.
    const std::filesystem::path examples =
        (bin / ".." / "share" / "varnplot" / "examples").lexically_normal();
    return std::filesystem::is_directory(examples, ec) ? examples : std::filesystem::path();
}

std::string FieldFileAdvice(const std::string& fileName) {
    std::string advice = "run varnplot in a folder that holds a " + fileName +
                         ", or give that folder as its argument (varnplot FOLDER)";
    const std::filesystem::path examples = InstalledExamplesFolder();
    if (!examples.empty()) advice += ", for example one of the examples in " + examples.string();
    return advice;
}
