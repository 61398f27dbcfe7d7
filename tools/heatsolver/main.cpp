// varn-heatsolver: solves a building detail's steady temperature field and
// writes it as a field file. See README.md beside this file.
#include <getopt.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "heat_solver.h"

namespace {

constexpr const char* kUsage =
    "usage: varn-heatsolver [--output FILE] [--report] DETAIL\n"
    "Solves the steady 2-D temperature field of the building detail described\n"
    "in DETAIL and writes it as a field file (standard output by default).\n"
    "  -o, --output FILE  write the field file to FILE\n"
    "  -r, --report       print sweeps, heat flows and energy balance to stderr\n"
    "  -h, --help         show this text\n";

}  // namespace

// Exit status is 0 for success or --help, 1 when reading, solving or writing fails, and 2 for
// wrong usage.
int main(int argc, char** argv) {
    std::string output;
    bool report = false;
    // Each long option returns its short letter, so one switch serves both forms. getopt_long
    // needs the all-zero entry to find the end of the table.
    const option options[] = {{"output", required_argument, nullptr, 'o'},
                              {"report", no_argument, nullptr, 'r'},
                              {"help", no_argument, nullptr, 'h'},
                              {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "o:rh", options, nullptr)) != -1;) {
        switch (c) {
            case 'o': output = optarg; break;
            case 'r': report = true; break;
            case 'h': std::fputs(kUsage, stdout); return 0;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    // Exactly one operand must remain. With "-o out.txt wall.txt", argc is 4 and optind is 3, so
    // the test passes.
    if (optind != argc - 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string inputName = argv[optind];

    try {
        std::ifstream input(inputName);
        if (!input) {
            std::cerr << "varn-heatsolver: cannot open " << inputName << '\n';
            return 1;
        }
        const heatsolver::Detail detail = heatsolver::ParseDetail(input);
        const heatsolver::Field field = heatsolver::Solve(detail);
        // The whole text is built before any output is opened, so a detail that fails to parse or
        // solve leaves an existing output file untouched.
        const std::string text = heatsolver::FormatFieldFile(detail, field);
        // The report goes to stderr so that it cannot mix with a field file written to standard
        // output.
        if (report) {
            const heatsolver::HeatFlows flows = heatsolver::ComputeHeatFlows(detail, field);
            std::fprintf(stderr,
                         "%s\n  sweeps %d, last change %.2e K\n"
                         "  heat flow from inside %.4f W/m, to outside %.4f W/m\n"
                         "  balance %.2e W/m, worst cell %.2e W/m\n",
                         detail.title.c_str(), field.sweeps, field.lastChange, flows.fromInside,
                         flows.toOutside, flows.fromInside - flows.toOutside,
                         flows.largestCellImbalance);
        }
        if (output.empty()) {
            // Flushing first makes a failed write show up in the stream state tested next.
            std::cout << text << std::flush;
            if (!std::cout) {
                std::cerr << "varn-heatsolver: cannot write standard output\n";
                return 1;
            }
        } else {
            // Binary mode keeps the LF line ends on platforms that would translate them.
            std::ofstream file(output, std::ios::binary | std::ios::trunc);
            file << text;
            // Closing writes out the buffer, so the check below also catches late errors such as a
            // full disk, as well as a failed open.
            file.close();
            if (!file) {
                std::cerr << "varn-heatsolver: cannot write " << output << '\n';
                return 1;
            }
        }
    } catch (const heatsolver::InputError& e) {
        // InputError derives from std::exception, so its handler must stay first or the line
        // number would be lost.
        if (e.line > 0)
            std::cerr << inputName << ':' << e.line << ": " << e.what() << '\n';
        else
            std::cerr << inputName << ": " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "varn-heatsolver: " << inputName << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
