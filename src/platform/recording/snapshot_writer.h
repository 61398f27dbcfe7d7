// Pictures of the screen at the waits for the keyboard and at the end:
// DIR/NNN.png, and in text mode DIR/NNN.txt.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/recording/png_encoder.h"
#include "platform/screen/vga_screen.h"

class SnapshotWriter {
public:
    // Creates the folder if needed and loads the PNG module; throws
    // std::runtime_error if either cannot be done.
    explicit SnapshotWriter(std::filesystem::path folder);
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // The program waits for the keyboard: the next numbered snapshot, unless
    // the screen shows exactly what the last snapshot holds (answers that
    // change nothing, such as blank lines at a question, add no files).
    void writeAtWait(const vga::VirtualScreen& screen);
    // The run has ended: the next numbered snapshot, always.
    void writeAtEnd(const vga::VirtualScreen& screen);

    // Both throw std::runtime_error when a snapshot cannot be written; the
    // folder is then given up, and later snapshots are not attempted, so
    // that one fault is reported once.

private:
    void write(const vga::VirtualScreen& screen, bool evenIfUnchanged);

    std::filesystem::path folder_;
    // Waits past the last number (years of blank answers) reuse it.
    static constexpr int kLastNumber = 999999999;
    int next_ = 1;
    bool failed_ = false;
    std::unique_ptr<PngEncoder> encoder_;
    // What the last snapshot holds, to compare the next screen with: the
    // picture as it was encoded, its palette, and its text dump (empty for
    // a picture of mode 18).
    std::vector<std::uint8_t> packed_, lastPacked_;
    std::array<vga::Rgb, 16> lastPalette_{};
    std::string dump_, lastDump_;
};

// The text dump of a text page: 25 lines of 80 UTF-8 characters, an empty
// line, 25 lines of 80 attributes as two lowercase hex digits.
std::string textDump(const vga::VirtualScreen& screen);
