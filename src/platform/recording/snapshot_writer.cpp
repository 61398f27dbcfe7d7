/*
 * Writes each screen it is given as a numbered PNG, with a text dump beside it in text mode, into
 * a folder made ready by the constructor.
 */
#include "platform/recording/snapshot_writer.h"

#include <cstdio>
#include <stdexcept>

#include "platform/io/file_output.h"
#include "platform/io/hex_bytes.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

SnapshotWriter::SnapshotWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec || !std::filesystem::is_directory(folder_))
        throw std::runtime_error("cannot use the snapshot folder " + folder_.string() +
                                 (ec ? ": " + ec.message() : ""));
}

void SnapshotWriter::write(const vga::VirtualScreen& screen) {
    char stem[16];
    // The number is used up before anything is written, so a failed snapshot leaves a gap. Names
    // have at least three digits: 001, then 1000 after 999.
    std::snprintf(stem, sizeof stem, "%03d", next_++);
    png_.write(screen, folder_ / (std::string(stem) + ".png"));
    if (screen.mode() == vga::Mode::Text)
        writeWholeFile(folder_ / (std::string(stem) + ".txt"), textDump(screen));
}

std::string textDump(const vga::VirtualScreen& screen) {
    std::string out;
    const int rows = screen.rows();
    for (int r = 0; r < rows; ++r) {
        for (const vga::Cell& cell : screen.row(r))
            cp866::appendUtf8(out, cp866::displayedCharacter(cell.byte));
        out += '\n';
    }
    out += '\n';
    // Attributes form a second block in the same row order, two digits a cell: those of column 5
    // start at offset 10 of their line.
    for (int r = 0; r < rows; ++r) {
        for (const vga::Cell& cell : screen.row(r)) hex::appendByte(out, cell.attr);
        out += '\n';
    }
    return out;
}
