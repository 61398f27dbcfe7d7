// The command line. Without options the program is exactly the system the
// students know; options only choose how screens are shown and what is
// recorded.
#pragma once

#include <string>

enum class DisplayChoice { Auto, Window, Terminal, Plain };

struct Options {
    DisplayChoice display = DisplayChoice::Auto;
    std::string snapshotDir;  // empty: none
    std::string traceFile;    // empty: none
    bool dumpField = false;
    // Started from the desktop (its menu, or "Open with" a field file): with
    // no folder the installed examples are offered instead, and refusals are
    // shown on the screen too.
    bool desktop = false;
    std::string folder;  // empty: the current one; else a folder or its VARNFLD
};

// Fills `options` and returns -1 to run; otherwise the exit status to end
// with at once (after --help, --version or a bad command line, whose message
// it has written).
int ParseOptions(int argc, char** argv, Options& options);
