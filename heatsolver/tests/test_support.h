// What the calculation program's tests share: reading files of the source
// tree, and a calculation straight from the text of a description.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "heatsolver/core/calculation.h"
#include "heatsolver/core/description_reader.h"

namespace heatsolver::testing {

inline std::filesystem::path SourceDir() { return VARN_SOURCE_DIR; }
inline std::filesystem::path TestData() { return VARN_HEATSOLVER_TEST_DATA; }

// Reads in binary so that the bytes arrive unchanged for exact comparison with stored files; a
// file that can't be opened throws instead of passing as empty text.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps the detail beside its results, because the results are indexed in the detail's order and
// carry the names only there.
struct Solved {
    Detail detail;
    Calculation calculation;
};

inline Solved SolveText(const std::string& description, const CalculationOptions& options = {}) {
    Solved s{ReadDetailText(description), {}};
    s.calculation = Calculate(s.detail, options);
    return s;
}

// The temperature of the named point.
inline double PointTemperature(const Solved& s, const std::string& name) {
    // Points and their temperatures run in parallel, so the index of the first matching name picks
    // the result.
    for (std::size_t k = 0; k < s.detail.points.size(); ++k)
        if (s.detail.points[k].name == name) return s.calculation.points[k];
    throw std::runtime_error("no point " + name);
}

// Changes the first occurrence only, and throws when there is none, so a test can't go on with an
// unaltered fixture.
inline std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at == std::string::npos) throw std::logic_error("fixture lacks " + from);
    s.replace(at, from.size(), to);
    return s;
}

// Positive when heat flows from the environment into the detail, as from the warm side of a wall.
inline double EnvironmentFlow(const Solved& s, const std::string& name) {
    for (std::size_t k = 0; k < s.detail.environments.size(); ++k)
        if (s.detail.environments[k].name == name) return s.calculation.flows.environment[k];
    throw std::runtime_error("no environment " + name);
}

}  // namespace heatsolver::testing
