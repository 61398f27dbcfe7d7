#include "work_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/io/printable_text.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFieldFileName = "VARNFLD";

void absolute(std::string& file) {
    if (file.empty()) return;
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec);
    if (!ec) file = full.string();
}

// The folder FOLDER stands for, or empty with the reason in `why`.
fs::path folderMeant(const fs::path& named, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(named, ec);
    if (fs::is_directory(status)) return named;
    // The field file itself ("Open with" on a VARNFLD), or where it is to be:
    // an absent one is created there, as in the current folder.
    if (named.filename() == kFieldFileName) {
        const fs::path parent = named.has_parent_path() ? named.parent_path() : fs::path(".");
        if (fs::is_directory(parent, ec)) return parent;
    }
    // The name comes from the command line.
    const std::string shown = printable(named.string());
    if (!fs::exists(status)) why = "FOLDER " + shown + " does not exist";
    else
        why = "FOLDER " + shown + " is neither a folder nor a file named " + kFieldFileName +
              " (a field file is read only under that name)";
    return {};
}

}  // namespace

void KeepOutputsWhereStarted(Options& options) {
    absolute(options.traceFile);
    absolute(options.snapshotDir);
}

std::string FindWorkFolder(Options& options, fs::path& folder) {
    folder.clear();
    if (options.folder.empty()) return {};
    KeepOutputsWhereStarted(options);
    std::string why;
    const fs::path meant = folderMeant(options.folder, why);
    if (meant.empty()) return why;
    // Asked now, so that a folder the run cannot enter is refused before
    // anything is made or shown.
    if (::access(meant.c_str(), X_OK) != 0)
        return "cannot work in the folder " + printable(meant.string()) + ": " + std::strerror(errno);
    folder = meant;
    return {};
}

std::string EnterWorkFolder(const fs::path& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec) return "cannot work in the folder " + printable(folder.string()) + ": " + ec.message();
    return {};
}
