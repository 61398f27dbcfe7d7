#include "options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/io/printable_text.h"
#include "platform/process/program_exit.h"

namespace {

const char kUsage[] =
    "Usage: varnplot [OPTION]... [FOLDER]\n"
    "Show the temperature field in the file VARNFLD of the current directory:\n"
    "title page, problem-type dialogue, then the plot of the grid, the\n"
    "construction outline and the isotherms. With FOLDER (a folder holding a\n"
    "VARNFLD, or that VARNFLD itself) the program works in that folder as if\n"
    "started there.\n"
    "\n"
    "  --display=MODE       how the screens are shown: auto (default: a window\n"
    "                       if a graphical display is there, else the terminal\n"
    "                       if standard input and output are terminals, else\n"
    "                       plain), window, terminal or plain (screens as text\n"
    "                       on standard output, answers from standard input)\n"
    "  --snapshot-dir DIR   at every wait for the keyboard on a new screen,\n"
    "                       and at the end, save the screen as DIR/NNN.png\n"
    "                       (and DIR/NNN.txt for text pages)\n"
    "  --trace FILE         write one line per screen operation to FILE\n"
    "  --dump-field         read VARNFLD, print the grids read, and exit\n"
    "  --desktop            started from the desktop's menu or \"Open with\" (as\n"
    "                       the desktop entry does): with no FOLDER, offer the\n"
    "                       installed examples instead of reading VARNFLD here,\n"
    "                       and show a refused FOLDER on the screen too\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Keys: ENTER ends an answer, Backspace takes back a character, Ctrl-C\n"
    "interrupts, Ctrl-D on an empty answer ends the input, Ctrl-L redraws,\n"
    "Ctrl-Z suspends.\n"
    "\n"
    "Environment: VARNPLOT_GRAPHICS=symbols|sixel|kitty|iterm|none chooses how\n"
    "the terminal shows the plot (by default what the terminal answers it can\n"
    "show; none: only the text written on the plot).\n"
    "\n"
    "Exit status: 0 normal end, 1 run-time error, 2 bad command line,\n"
    "130 interrupted.\n";

// `what` is repeated from the command line, so it is shown printable.
int usageError(const char* message, std::string_view what) {
    std::fprintf(stderr, "varnplot: %s%s\nTry 'varnplot --help' for more information.\n", message,
                 printable(what).c_str());
    return kExitUsage;
}

// The option getopt_long has just refused. A short option inside a group
// (-ab) leaves optind on its word, so it is named by optopt; a long one has
// been stepped over, and its word is the one before optind. No short
// option is known, so a small optopt can only be a short one; glibc stores
// it as a plain char, so a byte above 0x7F comes as a negative value.
std::string refusedOption(char** argv) {
    if (optopt != 0 && optopt < 0x100) return std::string("-") + static_cast<char>(optopt);
    return argv[optind - 1];
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& options) {
    enum { kDisplay = 1000, kSnapshots, kTrace, kDump, kDesktop, kHelp, kVersion };
    static const option kLong[] = {
        {"display", required_argument, nullptr, kDisplay},
        {"snapshot-dir", required_argument, nullptr, kSnapshots},
        {"trace", required_argument, nullptr, kTrace},
        {"dump-field", no_argument, nullptr, kDump},
        {"desktop", no_argument, nullptr, kDesktop},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    optind = 0;  // 0, not 1: glibc then also forgets a half-read group such as -ab
    int c;
    while ((c = getopt_long(argc, argv, ":", kLong, nullptr)) != -1) {
        switch (c) {
        case kDisplay:
            if (!std::strcmp(optarg, "auto")) options.display = DisplayChoice::Auto;
            else if (!std::strcmp(optarg, "window")) options.display = DisplayChoice::Window;
            else if (!std::strcmp(optarg, "terminal")) options.display = DisplayChoice::Terminal;
            else if (!std::strcmp(optarg, "plain")) options.display = DisplayChoice::Plain;
            else return usageError("--display takes auto, window, terminal or plain, not ", optarg);
            break;
        case kSnapshots:
            if (!*optarg) return usageError("--snapshot-dir needs a folder", "");
            options.snapshotDir = optarg;
            break;
        case kTrace:
            if (!*optarg) return usageError("--trace needs a file", "");
            options.traceFile = optarg;
            break;
        case kDump: options.dumpField = true; break;
        case kDesktop: options.desktop = true; break;
        case kHelp: std::fputs(kUsage, stdout); return kExitNormal;
        case kVersion: std::printf("varnplot %s\n", VARN_VERSION); return kExitNormal;
        case ':': return usageError("option needs an argument: ", refusedOption(argv));
        default:
            // A known long option refused: it was given a value it does not take.
            if (optopt >= kDisplay) return usageError("option takes no argument: ", refusedOption(argv));
            return usageError("unknown option: ", refusedOption(argv));
        }
    }
    if (optind < argc) {
        if (!*argv[optind]) return usageError("FOLDER must not be empty", "");
        options.folder = argv[optind++];
    }
    if (optind < argc) return usageError("takes at most one FOLDER, but was also given ", argv[optind]);
    return -1;
}
