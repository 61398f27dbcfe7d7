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

// The kernel's own limit on links followed in one name (ELOOP beyond it).
constexpr int kMaxLinksFollowed = 40;

// Where open(2) with O_CREAT would land for `name`: the one directory entry
// it writes or creates, every symbolic link followed (a dangling one too: it
// names the file it would create), as an absolute path through no link.
// Empty when that cannot be told.
fs::path landingPlace(const fs::path& name) {
    std::error_code ec;
    fs::path at = fs::absolute(name, ec);
    for (int links = 0; !ec && links <= kMaxLinksFollowed; ++links) {
        const fs::path leaf = at.filename();
        if (leaf.empty() || leaf == "." || leaf == "..") {
            at = fs::weakly_canonical(at, ec);
            return ec ? fs::path() : at;
        }
        // A folder on the way that is not there yet is taken as written: the
        // open fails there anyway.
        const fs::path folder = fs::weakly_canonical(at.parent_path(), ec);
        if (ec) break;
        at = folder / leaf;
        std::error_code absent;  // set for a name not there yet, which is no link
        if (!fs::is_symlink(fs::symlink_status(at, absent))) return at;
        const fs::path target = fs::read_symlink(at, ec);
        at = target.is_absolute() ? target : folder / target;
    }
    return {};
}

// Whether writing `output` would write `fieldFile`: the same file however it
// is reached (hard links too), or, where one of them is not there yet, the
// same place to create it: the run creates an absent field file at its
// start, and the output would then be written over it.
bool sameFile(const fs::path& output, const fs::path& fieldFile) {
    std::error_code ec;
    if (fs::equivalent(output, fieldFile, ec) && !ec) return true;
    const fs::path landing = landingPlace(output);
    return !landing.empty() && landing == landingPlace(fieldFile);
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
