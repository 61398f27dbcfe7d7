#include "output_guard.h"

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

// landingPlace of a folder, without the empty name a trailing slash leaves.
fs::path folderPlace(const fs::path& folder) {
    const fs::path at = landingPlace(folder);
    return !at.empty() && at.filename().empty() ? at.parent_path() : at;
}

// Whether `folder` is `file`, or lies inside it, once both are where
// writing them would land: making the folder would make `file` a folder.
bool madeAtOrInside(const fs::path& folder, const fs::path& file) {
    const fs::path landing = folderPlace(folder), at = landingPlace(file);
    if (landing.empty() || at.empty()) return false;
    auto f = landing.begin();
    for (auto a = at.begin(); a != at.end(); ++a, ++f)
        if (f == landing.end() || *f != *a) return false;
    return true;
}

}  // namespace

int RefuseClashingOutputs(const Options& options, const std::vector<fs::path>& fieldFiles) {
    const std::string& trace = options.traceFile;
    const std::string& snapshots = options.snapshotDir;
    for (const fs::path& fieldFile : fieldFiles) {
        if (!trace.empty() && sameFile(trace, fieldFile))
            return refuse("--trace " + trace + " is the field file " + fieldFile.string() +
                          ", which is only ever read: choose another file");
        if (!snapshots.empty() && madeAtOrInside(snapshots, fieldFile))
            return refuse("--snapshot-dir " + snapshots + " would make a folder of the field file " +
                          fieldFile.string() + ", which is only ever read: choose another folder");
    }
    if (snapshots.empty()) return -1;
    if (!trace.empty() && madeAtOrInside(snapshots, trace))
        return refuse("--snapshot-dir " + snapshots + " would make a folder of the trace file " + trace +
                      ": choose another folder");
    // A snapshot replaces the entry of its name (links in the folder too),
    // so a trace written there would go on into a file no name holds.
    if (!trace.empty()) {
        const fs::path landing = landingPlace(trace);
        if (!landing.empty() && isSnapshotName(landing.filename().string()) &&
            landing.parent_path() == folderPlace(snapshots))
            return refuse("--trace " + trace + " is a snapshot that --snapshot-dir " + snapshots +
                          " would replace: choose another file");
    }
    // A folder that is not there yet holds no link to the field file.
    std::error_code ec;
    for (fs::directory_iterator entry(snapshots, ec), end; !ec && entry != end; entry.increment(ec)) {
        if (!isSnapshotName(entry->path().filename().string())) continue;
        for (const fs::path& fieldFile : fieldFiles)
            if (sameFile(entry->path(), fieldFile))
                return refuse("--snapshot-dir " + snapshots + ": " + entry->path().string() +
                              " is the field file " + fieldFile.string() +
                              ", which a snapshot would overwrite: choose another folder");
    }
    return -1;
}
