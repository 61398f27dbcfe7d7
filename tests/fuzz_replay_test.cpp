// Every seed and every regression input of the fuzz targets, through the same
// property checks the targets run, in the ordinary builds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

// `check` points into fuzz::kChecks and owns nothing.
struct FuzzInput {
    const fuzz::Check* check;
    std::string kind;  // corpus or regressions
    fs::path file;
};

// GoogleTest finds this by argument lookup and names a failing input by its path instead of
// dumping the object's bytes.
void PrintTo(const FuzzInput& input, std::ostream* os) {
    *os << input.kind << "/" << input.check->name << "/" << input.file.filename().string();
}

fs::path fuzzFolder() { return fs::path(VARN_SOURCE_DIR) / "tests" / "fuzz"; }

// Called while the tests are being registered, before one runs. A missing folder is skipped, so a
// check needs no regressions folder.
std::vector<FuzzInput> allInputs() {
    std::vector<FuzzInput> inputs;
    for (const fuzz::Check& check : fuzz::kChecks)
        for (const char* kind : {"corpus", "regressions"}) {
            const fs::path folder = fuzzFolder() / kind / check.name;
            if (!fs::is_directory(folder)) continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.is_regular_file()) files.push_back(entry.path());
            // Directory order is unspecified; sorting keeps the order of the tests the same from
            // run to run.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) inputs.push_back({&check, kind, file});
        }
    return inputs;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<FuzzInput> {};

TEST_P(FuzzReplay, HoldsEveryProperty) {
    const FuzzInput& input = GetParam();
    ASSERT_TRUE(fs::is_regular_file(input.file));
    // A check returns an empty string when all holds, so a failure prints the fault it found.
    EXPECT_EQ(input.check->run(readBytes(input.file)), "") << input.file;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzReplay, ::testing::ValuesIn(allInputs()), [](const auto& info) {
    std::string name = std::string(info.param.check->name) + "_" + info.param.kind + "_" +
                       info.param.file.filename().string();
    // GoogleTest takes only letters, digits and underscores in these names, so "a-b.txt" becomes
    // "a_b_txt". Two files of one folder that differ only in such characters would clash.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// allInputs passes over a missing or empty folder in silence, so a target that lost its seeds
// would show only here.
TEST(FuzzCorpus, EveryTargetHasSeeds) {
    for (const fuzz::Check& check : fuzz::kChecks) {
        const fs::path folder = fuzzFolder() / "corpus" / check.name;
        // The folder test comes first because is_empty throws for a path that does not exist.
        EXPECT_TRUE(fs::is_directory(folder) && !fs::is_empty(folder)) << folder;
    }
}

}  // namespace
