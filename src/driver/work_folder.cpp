#include "work_folder.h"

#include <cstdio>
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

// The folder FOLDER stands for, or empty after saying why not.
fs::path folderMeant(const fs::path& named) {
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
    if (!fs::exists(status)) std::fprintf(stderr, "varnplot: FOLDER %s does not exist\n", shown.c_str());
    else
        std::fprintf(stderr, "varnplot: FOLDER %s is neither a folder nor a file named %s\n", shown.c_str(),
                     kFieldFileName);
    return {};
}

}  // namespace

bool EnterWorkFolder(Options& options) {
    if (options.folder.empty()) return true;
    absolute(options.traceFile);
    absolute(options.snapshotDir);
    const fs::path folder = folderMeant(options.folder);
    if (folder.empty()) return false;
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "varnplot: cannot work in the folder %s: %s\n",
                     printable(folder.string()).c_str(), ec.message().c_str());
        return false;
    }
    return true;
}
