/*
 * Writes numbered pictures of the screen, in text mode with a text dump beside each, and skips a
 * wait whose screen equals the last snapshot. Both public calls end in one routine, which renders
 * the screen, compares the result with what was kept from the last snapshot, and keeps the new one
 * only once its files are written. After the first failure to encode or write, later calls do
 * nothing.
 */
#include "platform/recording/snapshot_writer.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/io/file_output.h"
#include "platform/io/hex_bytes.h"
#include "platform/recording/png_file.h"
#include "platform/screen/cp866.h"

SnapshotWriter::SnapshotWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    // The module first: a run that cannot write pictures makes no folder.
    try {
        encoder_ = loadPngEncoder();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("cannot write snapshots: ") + e.what());
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec || !std::filesystem::is_directory(folder_))
        throw std::runtime_error("cannot use the snapshot folder " + folder_.string() +
                                 (ec ? ": " + ec.message() : ""));
}

SnapshotWriter::~SnapshotWriter() = default;

void SnapshotWriter::writeAtWait(const vga::VirtualScreen& screen) { write(screen, false); }

void SnapshotWriter::writeAtEnd(const vga::VirtualScreen& screen) { write(screen, true); }

void SnapshotWriter::write(const vga::VirtualScreen& screen, bool evenIfUnchanged) {
    if (failed_) return;
    const bool text = screen.mode() == vga::Mode::Text;
    packed_.resize(static_cast<std::size_t>(vga::kWidth / 2) *
                   static_cast<std::size_t>(screen.renderHeight()));
    screen.renderPackedIndices(packed_);
    // After the swap below this holds an older snapshot's text, which must not count for a
    // graphics screen.
    dump_.clear();
    if (text) dump_ = textDump(screen);
    // The files are made from these alone, so equal ones would be the same
    // files again.
    const bool unchanged =
        next_ > 1 && packed_ == lastPacked_ && screen.shownPalette() == lastPalette_ && dump_ == lastDump_;
    // Its number is left out, so that NNN is still the Nth wait of the run,
    // as it has always been and as whoever reads the folder counts.
    if (unchanged && !evenIfUnchanged) {
        // With 001 written, two unchanged waits use up 002 and 003, and the next changed screen
        // becomes 004.
        if (next_ < kLastNumber) ++next_;
        return;
    }

    char stem[16];
    // Three digits are the least, not the most: 7 gives 007 and 1000 stays 1000; the nine digits
    // of kLastNumber still fit.
    std::snprintf(stem, sizeof stem, "%03d", next_);
    try {
        const std::span<const std::uint8_t> png =
            encoder_->encode(screen.renderWidth(), screen.renderHeight(), packed_, screen.shownPalette());
        replaceWholeFile(folder_ / (std::string(stem) + ".png"),
                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
        if (text) replaceWholeFile(folder_ / (std::string(stem) + ".txt"), dump_);
    } catch (...) {
        failed_ = true;
        throw;
    }
    if (next_ < kLastNumber) ++next_;
    // Swapped rather than copied, so the next call reuses the older buffers.
    std::swap(packed_, lastPacked_);
    std::swap(dump_, lastDump_);
    lastPalette_ = screen.shownPalette();
}

std::string textDump(const vga::VirtualScreen& screen) {
    std::string out;
    const int rows = screen.rows();
    for (int r = 0; r < rows; ++r) {
        // The glyph, not the control meaning: a cell holding 0x0A gives U+25D9 instead of a line
        // break that would split the row.
        for (const vga::Cell& cell : screen.row(r))
            cp866::appendUtf8(out, cp866::displayedCharacter(cell.byte));
        out += '\n';
    }
    out += '\n';
    for (int r = 0; r < rows; ++r) {
        for (const vga::Cell& cell : screen.row(r)) hex::appendByte(out, cell.attr);
        out += '\n';
    }
    return out;
}
