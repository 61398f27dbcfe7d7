#include <gtest/gtest.h>

#include <png.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/recording/snapshot_writer.h"
#include "platform/screen/vga_screen.h"

namespace {

// getline takes a final newline as the end of the last line, so it adds no empty entry to the
// count.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(TextDump, BlinkAndBackgroundBitsInTheAttributes) {
    vga::VirtualScreen screen;
    screen.setTextColour(20);         // red, blinking
    screen.setBackground(15);         // light grey: only the low three bits count
    screen.writeText("\x01\xdb", 2);  // a control byte shows its PC glyph
    const auto dump = lines(textDump(screen));
    ASSERT_EQ(dump.size(), 51u);
    EXPECT_EQ(dump[25], "");
    EXPECT_EQ(dump[0].substr(0, 6), "☺█");
    // Colour 20 is 16 + 4: the 16 becomes the blink bit 0x80, and background 15 & 7 = 7 gives
    // 0x70, so 0x80 + 0x70 + 4 = f4. The third cell was not written and keeps 07.
    EXPECT_EQ(dump[26].substr(0, 6), "f4f407");
}

TEST(TextDump, ZeroByteIsABlankAndAttributesAreHex) {
    vga::VirtualScreen screen;
    screen.setTextColour(10);
    screen.setBackground(6);
    screen.writeText("\x8a\0\xf8", 3);
    const auto dump = lines(textDump(screen));
    ASSERT_EQ(dump.size(), 51u);
    for (std::size_t i = 0; i < 25; ++i) {
        std::size_t chars = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts characters, not
        // bytes.
        for (unsigned char c : dump[i]) chars += (c & 0xC0) != 0x80;
        EXPECT_EQ(chars, 80u) << "row " << i + 1;
        EXPECT_EQ(dump[26 + i].size(), 160u) << "row " << i + 1;
    }
    // Five bytes for three cells: two for К, one for the blank, two for the degree sign.
    EXPECT_EQ(dump[0].substr(0, 5), "К °");
    EXPECT_EQ(dump[26].substr(0, 8), "6a6a6a07");
}

TEST(Png, WritesTheShownPicture) {
    const auto dir = std::filesystem::temp_directory_path() / "varn-png-test";
    std::filesystem::create_directories(dir);
    vga::VirtualScreen screen;
    screen.setMode(18);
    screen.setBackground(7);
    screen.setDrawColour(10);
    screen.drawBox(2, 4, 20, 636, 440);
    SnapshotWriter writer(dir);
    writer.writeAtWait(screen);
    EXPECT_FALSE(std::filesystem::exists(dir / "001.txt"));  // no text dump in mode 18

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "001.png").c_str()));
    // A 16-colour palette image: the PLTE holds the current palette.
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    EXPECT_EQ(image.colormap_entries, 16u);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    EXPECT_EQ(at(4, 20), (std::vector<int>{vga::to8bit(21), vga::to8bit(63), vga::to8bit(21)}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{vga::to8bit(7), 0, 0}));
    std::filesystem::remove_all(dir);
}

std::set<std::string> namesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    const std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() / ("varn-snapshots-" + std::to_string(::getpid()));
};

// What changes between two waits, and whether the second wait adds a
// snapshot: only a change of what the files hold does. Each case starts
// from a text page with a line on it, or, where it says so, the plot.
struct Change {
    const char* name;
    bool plot;
    std::function<void(vga::VirtualScreen&)> change;
    bool newSnapshot;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class SnapshotAtWait : public Snapshots, public ::testing::WithParamInterface<Change> {};

TEST_P(SnapshotAtWait, IsWrittenOnlyWhenTheScreenChanged) {
    const Change& c = GetParam();
    vga::VirtualScreen screen;
    if (c.plot) {
        screen.setMode(18);
        screen.setDrawColour(10);
        screen.drawBox(2, 4, 20, 636, 440);
    }
    screen.writeText("ANSWER?", 7);
    SnapshotWriter writer(dir_);
    writer.writeAtWait(screen);
    c.change(screen);
    writer.writeAtWait(screen);
    const bool second = std::filesystem::exists(dir_ / "002.png");
    EXPECT_EQ(second, c.newSnapshot);
    // The end always has its snapshot, under the third wait's number: a
    // wait left out keeps its number, so NNN is still the NNNth wait.
    writer.writeAtEnd(screen);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "003.png"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, SnapshotAtWait, ::testing::Values(
    Change{"Nothing", false, [](vga::VirtualScreen&) {}, false},
    Change{"ABlankAnswerMovesOnlyTheCursor", false, [](vga::VirtualScreen& s) { s.consoleLineBreak(); }, false},
    Change{"OnThePlotTheCursorOnly", true, [](vga::VirtualScreen& s) { s.setTextCell(9, 9); }, false},
    Change{"AnEchoedDigit", false, [](vga::VirtualScreen& s) { s.consolePut('1'); }, true},
    Change{"OnlyTheBlinkBit", false, [](vga::VirtualScreen& s) {
        s.setTextCell(1, 1); s.setTextColour(23); s.writeText("ANSWER?", 7); }, true},
    Change{"APixelOfThePlot", true, [](vga::VirtualScreen& s) { s.moveTo(300, 300); s.lineTo(300, 300); }, true},
    Change{"ThePlotsBackgroundColour", true, [](vga::VirtualScreen& s) { s.setBackground(0x2a); }, true},
    Change{"TheModeOnABlankPage", false, [](vga::VirtualScreen& s) { s.setMode(18); }, true}),
    [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });
// clang-format on

// A snapshot that cannot be written is reported once: the writer gives the
// folder up, and the snapshot at the end is not tried again.
TEST_F(Snapshots, AFailedSnapshotIsReportedOnceAndLeavesNoPartialFile) {
    vga::VirtualScreen screen;
    SnapshotWriter writer(dir_);
    writer.writeAtWait(screen);
    std::filesystem::create_directory(dir_ / "002.png");
    screen.writeText("X", 1);
    EXPECT_THROW(writer.writeAtWait(screen), std::runtime_error);
    screen.writeText("Y", 1);
    EXPECT_NO_THROW(writer.writeAtWait(screen));
    EXPECT_NO_THROW(writer.writeAtEnd(screen));
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"001.png", "001.txt", "002.png"}));
}

}  // namespace
