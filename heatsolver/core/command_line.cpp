/*
 * Runs the program from its words to its exit status. Parse turns the words into Options, and
 * RunHeatSolver then works in two stages, each with its own handlers. The first answers the
 * informative options, refuses outputs that clash with the description or each other, and
 * registers the output files; the second reads the description, calculates, and writes warnings,
 * report and files. Errors travel as exceptions up to the stage's handlers, which turn them into
 * one message and a status.
 */
#include "heatsolver/core/command_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "heatsolver/core/description_reader.h"
#include "heatsolver/core/file_source.h"
#include "heatsolver/core/materials.h"
#include "heatsolver/core/numbers.h"
#include "heatsolver/core/output_file.h"
#include "heatsolver/core/report.h"

#ifndef VARN_VERSION
// Stands in when the build defines no version, so that --version still has something to print.
#define VARN_VERSION "unknown"
#endif

namespace heatsolver {

namespace {

constexpr std::string_view kUsage =
    "usage: varn-heatsolver [--output FILE] [--report] [--json FILE] DETAIL\n"
    "Solves the steady two-dimensional temperature field of the building detail\n"
    "described in DETAIL and writes it as a field file for varnplot (to standard\n"
    "output unless --output is given).\n"
    "  -o, --output FILE  write the field file to FILE (replaced only when whole)\n"
    "  -r, --report       print the report to the error output: heat flows and\n"
    "                     their balance, L2D, psi, the lowest surface temperatures\n"
    "                     and fRsi, the points, the mesh check\n"
    "      --json FILE    write the same as JSON to FILE\n"
    "      --materials    list the material library and exit\n"
    "  -h, --help         show this text and exit\n"
    "      --version      show the version and exit\n";

// An empty output means standard output; an empty json means that no JSON is written. Files are
// collected without a limit here, and RunHeatSolver insists on exactly one.
struct Options {
    std::optional<std::string> output, json;
    bool report = false, help = false, version = false, materials = false;
    std::vector<std::string> files;
};

// A type of its own, so that a bad command line can be told from other failures and gets exit
// status 2 and the pointer to --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Quoted(std::string_view word) { return "'" + Printable(word) + "'"; }

// Reads the words from left to right. An option given twice keeps its last value, and the first
// bad word ends the parse by throwing.
Options Parse(const std::vector<std::string>& words) {
    Options o;
    // Refuses an empty name, as '--output=' or an empty quoted word would give.
    const auto fileName = [](const std::string& value, std::string_view option) {
        if (value.empty())
            throw UsageError(std::string(option) + " needs a file name; give one" +
                             (option == "--output" ? ", or leave it out to write to standard output" : ""));
        return value;
    };
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& w = words[k];
        // Takes the next word whatever it looks like and moves k past it, so the loop does not
        // read it again: '--json --report' writes to a file named --report.
        const auto value = [&](std::string_view option) {
            if (k + 1 >= words.size()) throw UsageError(std::string(option) + " needs a file name after it");
            return fileName(words[++k], option);
        };
        if (w == "--") {
            // Whatever follows a bare '--' is a file, even when it starts with a dash.
            o.files.insert(o.files.end(), words.begin() + static_cast<long>(k) + 1, words.end());
            break;
        }
        if (w.starts_with("--")) {
            const std::size_t equals = w.find('=');
            // Without an equals sign the position is npos, and substr then takes the whole word.
            // The split is at the first sign, so '--json=a=b' names the file a=b.
            const std::string name = w.substr(0, equals);
            const bool given = equals != std::string::npos;
            const std::string inline_value = given ? w.substr(equals + 1) : "";
            // The two options with a file accept both '--output=FILE' and '--output FILE'. For
            // other names a value is refused before the name itself is looked at.
            if (name == "--output") o.output = given ? fileName(inline_value, name) : value(name);
            else if (name == "--json") o.json = given ? fileName(inline_value, name) : value(name);
            else if (given) throw UsageError(Quoted(name) + " takes no value");
            else if (name == "--report") o.report = true;
            else if (name == "--materials") o.materials = true;
            else if (name == "--help") o.help = true;
            else if (name == "--version") o.version = true;
            else throw UsageError("unknown option " + Quoted(w));
            continue;
        }
        // A single '-' is too short for an option and falls through to the files.
        if (w.size() > 1 && w[0] == '-') {
            // Short options may be joined: '-ro out.txt' turns the report on and takes out.txt as
            // the output.
            for (std::size_t c = 1; c < w.size(); ++c) {
                if (w[c] == 'r') {
                    o.report = true;
                } else if (w[c] == 'h') {
                    o.help = true;
                } else if (w[c] == 'o') {
                    // The rest of the word is the file name, as in '-oout.txt'; if nothing is
                    // left, the next word is. The loop has to stop here, or the letters of the
                    // name would be read as options.
                    o.output = c + 1 < w.size() ? fileName(w.substr(c + 1), "--output") : value("--output");
                    break;
                } else {
                    throw UsageError("unknown option " + Quoted(std::string("-") + w[c]));
                }
            }
            continue;
        }
        o.files.push_back(w);
    }
    return o;
}

// Gives the usual compiler form, such as 'wall.txt:12:5: ', which editors can jump to.
std::string Located(const std::string& file, Location where) {
    return Printable(file) + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": ";
}

std::string MaterialList() {
    std::string text = "name                  code  lambda W/(m K)  what (source)\n";
    for (const LibraryMaterial& m : MaterialLibrary()) {
        char line[320];
        // The views are copied into strings because %s needs a terminating zero, which a
        // string_view does not promise. A row longer than the buffer is cut.
        std::snprintf(line, sizeof line, "%-21s %4d  %14s  %s (%s)\n", std::string(m.name).c_str(), m.code,
                      ShortestText(m.conductivity).c_str(), std::string(m.description).c_str(),
                      std::string(m.source).c_str());
        text += line;
    }
    return text;
}

// A message on the error output. When that cannot be written there is
// nowhere left to tell it; the exit status still does.
void Tell(const Outputs& io, const std::string& text) {
    try {
        io.err(text);
    } catch (const FileError&) {
        // Told by the status alone.
    }
}

// Whether the descriptor behind standard output is the description: a
// field file written there would be appended to it or written over it.
bool OutputIsDescription(int descriptor, const std::string& input) {
    struct stat out {
    }, in{};
    // Device and inode identify the file, so another path or a link to it is recognised too.
    // Terminals and pipes are no regular files and pass, and so does a descriptor of -1 or a
    // failed stat.
    return descriptor >= 0 && ::fstat(descriptor, &out) == 0 && S_ISREG(out.st_mode) &&
           ::stat(input.c_str(), &in) == 0 && out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

}  // namespace

int RunHeatSolver(const std::vector<std::string>& arguments, const Outputs& io,
                  const CalculationOptions& limits) {
    // Declared outside both stages, because the second still needs the parsed options and the
    // registered files.
    Options o;
    // Named before the calculation, so that an output that cannot be
    // written is told before the work.
    OutputFiles files;
    try {
        o = Parse(arguments);
        // The informative options return before a DETAIL file is asked for. When several are
        // given, help goes before version and version before materials.
        if (o.help) {
            io.out(kUsage);
            return kExitDone;
        }
        if (o.version) {
            io.out("varn-heatsolver " VARN_VERSION "\n");
            return kExitDone;
        }
        if (o.materials) {
            io.out(MaterialList());
            return kExitDone;
        }
        if (o.files.empty()) throw UsageError("no description named; give the DETAIL file");
        if (o.files.size() > 1)
            throw UsageError("one description at a time; " + Quoted(o.files[1]) + " is a second");
        const std::string& input = o.files[0];
        if (o.output && SameFile(*o.output, input))
            throw UsageError("--output " + Quoted(*o.output) +
                             " is the description itself; name another file");
        if (o.json && SameFile(*o.json, input))
            throw UsageError("--json " + Quoted(*o.json) + " is the description itself; name another file");
        // Equal spelling is tested as well as SameFile, so the same name given twice is refused
        // whether or not the file exists yet.
        if (o.json && o.output && (*o.json == *o.output || SameFile(*o.json, *o.output)))
            throw UsageError("--json and --output name the same file; name two");
        if (!o.output && OutputIsDescription(io.outDescriptor, input))
            throw UsageError("standard output is the description itself; name another file with --output");
        // JSON first, then the field file: the contents given to commit below are lined up in this
        // same order.
        if (o.json) files.add(*o.json);
        if (o.output) files.add(*o.output);
    } catch (const UsageError& e) {
        Tell(io, std::string("varn-heatsolver: ") + e.what() + "\n" +
                     "(varn-heatsolver --help lists the options)\n");
        return kExitUsage;
    } catch (const OutputRefused& e) {
        Tell(io, "varn-heatsolver: " + Printable(e.file()) + ": " + e.what() + "\n");
        return kExitUsage;
    } catch (const FileError& e) {
        Tell(io, "varn-heatsolver: " + Printable(e.file()) + ": " + e.what() + "\n");
        return kExitFault;
    } catch (const std::bad_alloc&) {
        Tell(io, "varn-heatsolver: not enough memory\n");
        return kExitFault;
    }

    // The first stage returns unless exactly one file was named, so the index is valid.
    const std::string& input = o.files[0];
    try {
        Detail detail;
        {
            // The inner block ends the source's life once the detail is read, before the long
            // calculation starts.
            FileSource source(input);
            detail = ReadDetail(source);
        }
        const Calculation calc = Calculate(detail, limits);
        // Warnings go through Tell, so they neither change the exit status nor stop the run when
        // the error output fails.
        for (const Warning& w : calc.warnings)
            Tell(io, (w.where.line > 0 ? Located(input, w.where) : Printable(input) + ": ") +
                         "warning: " + Printable(w.text) + "\n");
        // Asked for, so a report that is not written whole fails the run,
        // before any file is replaced.
        if (o.report) io.err(TextReport(detail, calc));
        // Both files are made before either replaces what was there, so a
        // failure leaves neither.
        std::vector<std::string_view> contents;
        // contents holds views, not copies, so this string has to live until commit has run.
        std::string json;
        if (o.json) contents.push_back(json = JsonReport(detail, calc));
        if (o.output) contents.push_back(calc.fieldFile);
        files.commit(contents);
        if (!o.output) io.out(calc.fieldFile);
    } catch (const DescriptionError& e) {
        Tell(io, Located(input, e.where()) + e.what() + "\n");
        return kExitFault;
    } catch (const FileError& e) {
        Tell(io, Printable(e.file()) + ": " + e.what() + "\n");
        return kExitFault;
    } catch (const std::bad_alloc&) {
        Tell(io, Printable(input) + ": not enough memory for the calculation\n");
        return kExitFault;
    } catch (const std::exception& e) {
        // The general handler comes last; placed higher it would catch bad_alloc and the other
        // exceptions derived from std::exception before their own messages.
        Tell(io, Printable(input) + ": " + Printable(e.what()) + "\n");
        return kExitFault;
    }
    return kExitDone;
}

}  // namespace heatsolver
