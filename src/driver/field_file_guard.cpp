#include "field_file_guard.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/io/printable_text.h"
#include "platform/process/program_exit.h"

namespace {

namespace fs = std::filesystem;

bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// A name the snapshot writer gives: 001.png, 002.txt, ..., 1000.png.
bool isSnapshotName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view stem = name.substr(0, dot), extension = name.substr(dot);
    if (extension != ".png" && extension != ".txt") return false;
    if (stem.size() < 3 || (stem.size() > 3 && stem.front() == '0') || stem == "000") return false;
    for (char c : stem)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Every name in the message comes from the command line or the folder.
int refuse(const std::string& message) {
    std::fprintf(stderr, "varnplot: %s\n", printable(message).c_str());
    return kExitUsage;
}

}  // namespace

int RefuseOutputsOverFieldFile(const Options& options, const fs::path& fieldFile) {
    std::error_code ec;
    if (!fs::exists(fieldFile, ec)) return -1;  // nothing there to lose
    if (!options.traceFile.empty() && sameFile(options.traceFile, fieldFile))
        return refuse("--trace " + options.traceFile + " is the field file " + fieldFile.string() +
                      ", which is only ever read: choose another file");
    if (!options.snapshotDir.empty()) {
        // A folder that is not there yet holds no link to the field file.
        for (fs::directory_iterator entry(options.snapshotDir, ec), end; !ec && entry != end;
             entry.increment(ec)) {
            if (isSnapshotName(entry->path().filename().string()) && sameFile(entry->path(), fieldFile))
                return refuse("--snapshot-dir " + options.snapshotDir + ": " + entry->path().string() +
                              " is the field file " + fieldFile.string() +
                              ", which a snapshot would overwrite: choose another folder");
        }
    }
    return -1;
}
