// Pictures of the screen at every wait for the keyboard and at the end:
// DIR/NNN.png, and in text mode DIR/NNN.txt.
#pragma once

#include <filesystem>
#include <string>

#include "platform/recording/png_file.h"

namespace vga {
class VirtualScreen;
}

class SnapshotWriter {
public:
    // Creates the folder if needed; throws std::runtime_error if it cannot.
    explicit SnapshotWriter(std::filesystem::path folder);
    // Writes the next numbered snapshot; throws std::runtime_error on failure.
    void write(const vga::VirtualScreen& screen);

private:
    std::filesystem::path folder_;
    int next_ = 1;
    ScreenPngWriter png_;
};

// The text dump of a text page: 25 lines of 80 UTF-8 characters, an empty
// line, 25 lines of 80 attributes as two lowercase hex digits.
std::string textDump(const vga::VirtualScreen& screen);
