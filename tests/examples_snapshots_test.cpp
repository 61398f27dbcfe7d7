// The snapshots of whole runs of every example, in both problem types, as a
// person sees them: the decoded RGB pixels of each PNG must match digests
// recorded from the program's output. How a PNG is encoded (colour type, bit
// depth, compression) may change; what it shows may not.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/run_program.h"
#include "platform/hub/platform.h"
#include "platform/recording/snapshot_writer.h"
#include "support/run_end.h"
#include "support/scripted_presenter.h"

namespace {

struct ExampleRun {
    const char* folder;
    int problemType;
};

void PrintTo(const ExampleRun& r, std::ostream* os) {
    *os << r.folder << " as problem type " << r.problemType;
}

constexpr ExampleRun kRuns[] = {
    {"floor-slab", 0},  {"floor-slab", 1},  {"panel-joint", 0},        {"panel-joint", 1},
    {"wall-corner", 0}, {"wall-corner", 1}, {"corner-panel-joint", 0}, {"corner-panel-joint", 1},
};

// FNV-1a over the size and the RGB bytes: enough to tell any pixel apart.
std::uint64_t digest(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgb) {
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(width >> shift));
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<std::uint8_t>(height >> shift));
    for (std::uint8_t b : rgb) add(b);
    return h;
}

// The digest of a PNG's pixels decoded to 8-bit RGB, as a viewer shows them.
std::string pixelDigest(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return std::string("unreadable: ") + image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return std::string("undecodable: ") + image.message;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(digest(image.width, image.height, rgb)));
    return text;
}

// "folder type NNN.png" -> digest, from tests/data/snapshots/pixel-digests.txt.
std::map<std::string, std::string> goldenDigests() {
    std::map<std::string, std::string> golden;
    std::ifstream in(std::filesystem::path(VARN_TEST_DATA) / "snapshots" / "pixel-digests.txt");
    for (std::string folder, type, name, value; in >> folder >> type >> name >> value;)
        golden[folder + " " + type + " " + name] = value;
    return golden;
}

class SnapshotPixels : public ::testing::TestWithParam<ExampleRun> {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("varn-snapshot-pixels-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        StartFreshRun();
    }
    std::filesystem::path dir_;
};

TEST_P(SnapshotPixels, EveryPageLooksAsRecorded) {
    const ExampleRun& run = GetParam();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(VARN_SOURCE_DIR) / "examples" / run.folder);
    StartFreshRun();
    Platform& platform = Platform::instance();
    std::vector<std::string> answers{"", "", std::to_string(run.problemType), "0", ""};
    platform.setPresenter(std::make_unique<ScriptedPresenter>(std::move(answers)));
    platform.keepSnapshots(std::make_unique<SnapshotWriter>(dir_));
    ProgramExit end = exitOf([] { RunProgram(); });
    const int status = platform.finish(end.status, end.errorReport);
    std::filesystem::current_path(before);
    ASSERT_EQ(status, 0) << end.errorReport;

    const auto golden = goldenDigests();
    int compared = 0;
    for (int n = 1; std::filesystem::exists(dir_ / (std::to_string(1000 + n).substr(1) + ".png")); ++n) {
        const std::string name = std::to_string(1000 + n).substr(1) + ".png";
        const std::string key = std::string(run.folder) + " " + std::to_string(run.problemType) + " " + name;
        const std::string got = pixelDigest(dir_ / name);
        // Printed so that a deliberate change of the pictures can be recorded anew.
        std::printf("%s %s\n", key.c_str(), got.c_str());
        const auto want = golden.find(key);
        if (want == golden.end()) {
            ADD_FAILURE() << "no recorded digest for " << key;
            continue;
        }
        EXPECT_EQ(got, want->second) << key;
        ++compared;
    }
    EXPECT_EQ(compared, 6) << "a whole run waits five times and ends once";
}

INSTANTIATE_TEST_SUITE_P(Examples, SnapshotPixels, ::testing::ValuesIn(kRuns));

}  // namespace
