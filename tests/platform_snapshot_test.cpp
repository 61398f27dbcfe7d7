/*
 * Checks what is recorded of a screen: the string from textDump and the PNG that SnapshotWriter
 * puts in its directory. A dump has 51 lines: 25 rows of characters, an empty line, then 25 rows
 * of attributes with two hex digits a cell. The PNG is read back through libpng and compared pixel
 * by pixel at two points.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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
    writer.write(screen);
    EXPECT_FALSE(std::filesystem::exists(dir / "001.txt"));  // no text dump in mode 18

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "001.png").c_str()));
    // A 16-colour palette image: the PLTE holds the current palette.
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0u);
    EXPECT_EQ(image.colormap_entries, 16u);
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on image.format, so the RGB format has to be set before the buffer is
    // sized.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 480u);
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return std::vector<int>{rgb[i], rgb[i + 1], rgb[i + 2]};
    };
    // The corner of the box, in draw colour 10.
    EXPECT_EQ(at(4, 20), (std::vector<int>{vga::to8bit(21), vga::to8bit(63), vga::to8bit(21)}));
    EXPECT_EQ(at(0, 0), (std::vector<int>{vga::to8bit(7), 0, 0}));
    std::filesystem::remove_all(dir);
}

}  // namespace
