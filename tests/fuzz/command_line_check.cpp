// The command line: any words after the program's name, through the option
// parser, the entry into FOLDER and the guard that keeps every output off
// the field file of the folder the run works in and off one another.
//
// The scratch folder holds VARNFLD and other names for it: a symbolic link,
// a hard link, and a snapshot folder where 001.png links to it. Its folder
// "unmade" holds no VARNFLD yet, only links to where a run would create it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "driver/options.h"
#include "driver/output_guard.h"
#include "driver/work_folder.h"
#include "fuzz_checks.h"
#include "platform/process/program_exit.h"
#include "run_scope.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// A program name that no message may repeat.
constexpr char kProgram[] = "/fuzz/bin/varnplot";
constexpr char kFieldBytes[] = "a field file that no option may touch\n";
constexpr std::size_t kMaxWords = 16;

void placeOtherNames() {
    std::error_code ignored;
    if (!fs::is_symlink("link", ignored)) fs::create_symlink("VARNFLD", "link", ignored);
    if (!fs::exists("hard", ignored)) fs::create_hard_link("VARNFLD", "hard", ignored);
    fs::create_directory("shots", ignored);
    if (!fs::is_symlink("shots/001.png", ignored)) fs::create_symlink("../VARNFLD", "shots/001.png", ignored);
    fs::create_directory("empty", ignored);
    fs::create_directories("unmade/shots", ignored);
    if (!fs::is_symlink("unmade/link", ignored)) fs::create_symlink("VARNFLD", "unmade/link", ignored);
    if (!fs::is_symlink("unmade/shots/001.txt", ignored))
        fs::create_symlink("../VARNFLD", "unmade/shots/001.txt", ignored);
}

bool isFieldFile(const fs::path& path) {
    std::error_code ec;
    return fs::equivalent(path, "VARNFLD", ec) && !ec;
}

// Whether the snapshot writer, numbering from 001, could write over the
// field file in `folder`.
bool snapshotsWouldHitFieldFile(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        unsigned number = 0;
        char extension[4] = {};
        if (std::sscanf(name.c_str(), "%u.%3s", &number, extension) != 2 || number == 0) continue;
        char made[32];
        std::snprintf(made, sizeof made, "%03u.%s", number, extension);
        if (name == made && (name.ends_with(".png") || name.ends_with(".txt")) && isFieldFile(entry->path()))
            return true;
    }
    return false;
}

// Whether making the folder `folder` would make one of VARNFLD, the field
// file here or to be.
bool madeInFieldFile(const std::string& folder) {
    std::error_code ec;
    const fs::path made = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const fs::path field = fs::weakly_canonical(fs::absolute("VARNFLD", ec), ec);
    if (ec) return false;
    const std::string m = made.string(), f = field.string();
    return m == f || m.starts_with(f + "/");
}

// Whether the snapshot writer would replace `trace` (its own name, no link
// in it followed: enough for the names a fuzzed command line reaches).
bool snapshotWouldReplace(const std::string& folder, const std::string& trace) {
    std::error_code ec;
    const fs::path t = fs::weakly_canonical(fs::absolute(trace, ec), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || fs::is_symlink(fs::symlink_status(trace, ec)) || t.parent_path() != f) return false;
    const std::string name = t.filename().string();
    unsigned number = 0;
    char extension[4] = {};
    if (std::sscanf(name.c_str(), "%u.%3s", &number, extension) != 2 || number == 0) return false;
    char made[32];
    std::snprintf(made, sizeof made, "%03u.%s", number, extension);
    return name == made && (name.ends_with(".png") || name.ends_with(".txt"));
}

// `words` are those after the program's name.
std::string messageFault(const std::string& err, const std::vector<std::string>& words) {
    if (err.rfind("varnplot: ", 0) != 0) return "a refusal without its message: " + err;
    bool typed = false;
    for (const std::string& word : words) typed = typed || word.find(kProgram) != std::string::npos;
    if (!typed && err.find(kProgram) != std::string::npos) return "a message names the program: " + err;
    if (std::string fault = PlainTextFault(err); !fault.empty()) return "a message holds " + fault;
    return "";
}

}  // namespace

std::string CheckCommandLine(std::string_view bytes) {
    InScratchFolder folder("command_line");
    // The names are made for the first input only: what a command line is
    // let through to do leaves them as they were (the field file is held to
    // that after every input), and after a fault they are made again.
    static bool namesPlaced = false;
    if (!namesPlaced) {
        PlaceFieldFile(kFieldBytes);
        placeOtherNames();
        namesPlaced = true;
    }
    const fs::path scratch = fs::current_path();

    std::vector<std::string> words{kProgram};
    for (std::size_t at = 0; at <= bytes.size() && words.size() <= kMaxWords;) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        if (!bytes.empty()) words.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    Options options;
    int status = -1;
    std::string out, err;
    {
        OutputCaptured output(STDOUT_FILENO);
        OutputCaptured errors(STDERR_FILENO);
        status = ParseOptions(static_cast<int>(words.size()), argv.data(), options);
        // As the program goes: the folder found, the outputs held against
        // the field file there, and only then the folder entered.
        fs::path folder;
        if (status < 0) {
            if (const std::string why = FindWorkFolder(options, folder); !why.empty()) {
                std::fprintf(stderr, "varnplot: %s\n", why.c_str());
                status = kExitUsage;
            }
        }
        if (status < 0) status = RefuseClashingOutputs(options, {folder / "VARNFLD"});
        if (status < 0) {
            if (const std::string why = EnterWorkFolder(folder); !why.empty()) {
                std::fprintf(stderr, "varnplot: %s\n", why.c_str());
                status = kExitUsage;
            }
        }
        out = output.text();
        err = errors.text();
    }

    // A run creates an absent field file before it writes anything, so what
    // is let through is held against the field file as it will be. Only in
    // the scratch folder: a command line may name any folder to work in.
    bool fieldFileMade = false;
    if (status == -1 && fs::current_path().string().starts_with(scratch.string() + "/")) {
        const int fd = ::open("VARNFLD", O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        fieldFileMade = fd >= 0;
        if (fd >= 0) ::close(fd);
    }

    std::string fault;
    if (status == kExitNormal) {
        if (out.empty() || !err.empty()) fault = "--help or --version wrote no text, or an error";
    } else if (status == kExitUsage) {
        fault = messageFault(err, {words.begin() + 1, words.end()});
    } else if (status != -1) {
        fault = "the command line ended with status " + std::to_string(status);
    } else if (!out.empty() || !err.empty()) {
        fault = "a command line that runs wrote: " + out + err;
    } else if (!options.traceFile.empty() && isFieldFile(options.traceFile)) {
        fault = "--trace " + options.traceFile + " would write over the field file";
    } else if (!options.snapshotDir.empty() && snapshotsWouldHitFieldFile(options.snapshotDir)) {
        fault = "--snapshot-dir " + options.snapshotDir + " would write a snapshot over the field file";
    } else if (!options.snapshotDir.empty() && madeInFieldFile(options.snapshotDir)) {
        fault = "--snapshot-dir " + options.snapshotDir + " would make a folder of the field file";
    } else if (!options.traceFile.empty() && !options.snapshotDir.empty() &&
               snapshotWouldReplace(options.snapshotDir, options.traceFile)) {
        fault = "--trace " + options.traceFile + " would be replaced by a snapshot";
    }
    std::error_code ignored;
    if (fieldFileMade) fs::remove("VARNFLD", ignored);
    fs::current_path(scratch, ignored);
    if (fault.empty()) fault = FieldFileChange(kFieldBytes);
    namesPlaced = fault.empty();
    return fault;
}

}  // namespace fuzz
