// The virtual VGA screen: the one model of what is on the display.
//
// Everything the program shows goes through here, and presenters only read
// it, so a run is deterministic and tests can look at cells and pixels
// directly. Two modes: the start-up text mode (80 x 25 cells of byte and
// attribute) and mode 18 (640 x 480 pixels of palette indices, 16 palette
// entries, text drawn as 8 x 16 cells over 30 rows).
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>

namespace vga {

inline constexpr int kColumns = 80;
inline constexpr int kTextRows = 25;      // start-up text mode
inline constexpr int kGraphicsRows = 30;  // mode 18: 480 / 16
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextModeHeight = kTextRows * kCellHeight;  // 400

enum class Mode { Text, Graphics };

// A DAC colour, each component 0..63 as the VGA holds it.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 standard colours: the text-mode attribute colours, and the palette
// that mode 18 starts with. In the header, so that the display modules have
// them without linking the core.
// clang-format off
inline constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

// 8-bit components (0..255) for a DAC colour, as a display shows it.
constexpr std::uint8_t to8bit(std::uint8_t dac) { return static_cast<std::uint8_t>((dac * 255 + 31) / 63); }

// A DAC colour as one 0x00RRGGBB pixel of 8-bit components: the one form in
// which every presenter and writer hands colours on.
constexpr std::uint32_t packRgb(const Rgb& c) {
    return (std::uint32_t{to8bit(c.r)} << 16) | (std::uint32_t{to8bit(c.g)} << 8) | to8bit(c.b);
}

// Text cell: the CP866 byte and its attribute (bit 7 blink, bits 6..4
// background 0..7, bits 3..0 text colour 0..15). In mode 18 the cells are a
// record of what WriteText and the console painted (attribute = text colour,
// no background; a cleared cell is a blank in colour 0); the pixels are what
// is shown.
struct Cell {
    std::uint8_t byte = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class VirtualScreen {
public:
    static constexpr std::size_t kFrameSize = std::size_t{kWidth} * kHeight;

    VirtualScreen();

    // --- The screen operations, with the exact semantics the program relies on.
    // All coordinates are 1-based where the program passes rows and columns.

    // 18: mode 18, every pixel index 0, the standard palette, background value
    // 0, text colour 15, text position row 1 column 1. -1: back to the
    // start-up text mode, a blank page (attribute 0x07), text colour 7,
    // background 0, position row 1 column 1. Other values: no change.
    void setMode(int mode);
    // Text mode: 0..31 (16..31 blink); mode 18: 0..15; any other value gives 15.
    void setTextColour(int index);
    // Text mode: value AND 7 is the background of later text and clears.
    // Mode 18: 0x00BBGGRR with each component 0..63 is loaded into palette
    // entry 0 at once; a value with any other bit set changes nothing.
    void setBackground(std::int32_t value);
    // Colour of later lines and boxes; above 15 or negative gives 15. Ignored in text mode.
    void setDrawColour(int index);
    // Whole screen: text mode blanks in the current text and background
    // colours; mode 18 every pixel index 0. Position to row 1, column 1.
    void clearScreen(int control);
    // Where the next text starts; values outside the grid are clamped into it.
    void setTextCell(int row, int column);
    // Exactly `length` bytes (none if length <= 0) from the text position
    // rightwards; a zero byte shows as a blank cell. The wrap is eager: after
    // a byte lands in column 80 the position is column 1 of the next row, and
    // leaving the last row scrolls the page up one row. Text mode: each cell
    // takes the byte with the current text and background colours. Mode 18:
    // each cell is painted whole, glyph pixels in the text colour, the rest
    // index 0.
    void writeText(const char* bytes, int length);
    // Mode 18 only. Coordinates are rounded to the nearest pixel, halves to
    // even, in a range-safe way (any double, NaN and infinities included).
    void moveTo(double x, double y);
    // Solid line in the draw colour from the current point to (x, y), both
    // ends included, clipped to the screen; (x, y) becomes the current point.
    void lineTo(double x, double y);
    // Control 2: the four sides of the rectangle in the draw colour. The
    // current point does not change.
    void drawBox(int control, double x1, double y1, double x2, double y2);

    // --- Teletype output of the console (not traced).
    // One byte at the text position, then the position advances (eager wrap
    // and scroll as writeText). Text mode: only the byte changes, the cell
    // keeps its attribute. Mode 18: the cell is painted whole in colour 15.
    void consolePut(std::uint8_t byte);
    // Column 1 of the next row; below the last row the page scrolls up.
    void consoleLineBreak();
    // Takes back the last echoed byte: the position moves one cell back
    // (to column 80 of the row above from column 1) and that cell is blanked
    // the way consolePut would write a blank. Nothing at row 1, column 1.
    void consoleBackspace();

    // --- What presenters, snapshots and tests read.
    Mode mode() const { return mode_; }
    int rows() const { return mode_ == Mode::Text ? kTextRows : kGraphicsRows; }
    // The 80 cells of a 0-based row, row < rows(). Presenters and writers
    // read the page a row at a time through this, not cell by cell.
    std::span<const Cell, kColumns> row(int row) const {
        if (row < 0 || row >= rows()) throw std::out_of_range("vga::VirtualScreen::row: no such row");
        return std::span<const Cell, kColumns>(cells_.data() + static_cast<std::size_t>(row) * kColumns,
                                               kColumns);
    }
    // The mode-18 index frame, kWidth * kHeight indices 0..15, row by row;
    // read it with palette().
    std::span<const std::uint8_t, kFrameSize> pixels() const {
        return std::span<const std::uint8_t, kFrameSize>(frame(), kFrameSize);
    }
    const std::array<Rgb, 16>& palette() const { return palette_; }
    // Mode 18: the cells of a 0-based row whose pixels are still exactly the
    // glyph of their record (glyph in the cell's colour, the rest index 0),
    // so that a presenter may show them as characters; a cell drawn over
    // since is graphics. Text mode: every cell. row < rows().
    std::bitset<kColumns> intactText(int row) const;
    // Checked single reads, for tests. 0-based row and column, row < rows(),
    // column < kColumns.
    const Cell& cell(int row, int column) const;
    // 0-based pixel, in mode 18; index 0..15.
    std::uint8_t pixel(int x, int y) const;
    int cursorRow() const { return row_; }        // 0-based
    int cursorColumn() const { return column_; }  // 0-based
    int textColour() const { return textColour_; }
    int background() const { return background_; }
    int drawColour() const { return drawColour_; }
    int currentX() const { return currentX_; }
    int currentY() const { return currentY_; }
    // Grows with every change of what is shown (cells, pixels, palette,
    // cursor, mode); presenters redraw when it moves.
    std::uint64_t version() const { return version_; }
    // Grows only when pixels or the palette change, so a presenter can skip
    // re-encoding the picture when only text or the cursor changed.
    std::uint64_t pixelVersion() const { return pixelVersion_; }

    // The shown picture as 0x00RRGGBB pixels: 640 x 400 in text mode (cells
    // of the 8 x 16 font, blinking cells drawn as in the given blink phase,
    // no cursor), 640 x 480 in mode 18. `out` must hold width * height.
    int renderWidth() const { return kWidth; }
    int renderHeight() const { return mode_ == Mode::Text ? kTextModeHeight : kHeight; }
    void render(std::span<std::uint32_t> out, bool blinkVisible = true) const;
    // The same picture as indices into shownPalette(), packed as 4-bit
    // palette images keep them: two pixels a byte, the left one in the high
    // half, kWidth / 2 bytes a row. `out` must hold kWidth / 2 * height.
    void renderPackedIndices(std::span<std::uint8_t> out, bool blinkVisible = true) const;
    // The colours the shown picture is made of: in text mode the standard
    // colours that the attributes name, in mode 18 the current palette.
    const std::array<Rgb, 16>& shownPalette() const;

private:
    void putCell(std::uint8_t byte, bool console);
    void advance();
    void scrollUp();
    void paintCell(int row, int column, std::uint8_t byte, int colour);
    void changed() { ++version_; }
    void pixelsChanged() {
        ++version_;
        ++pixelVersion_;
    }

    // The index frame, made when something first draws into it or reads it
    // whole, and given back by a clear: until then every pixel is index 0.
    // A plain run never reads it, and text runs never draw, so neither pays
    // for clearing 300 kB it does not use; calloc takes fresh pages for it,
    // which cost nothing until they are written. A frame given back is kept
    // for the next one made (cleared then): a process that runs screen after
    // screen (the tests, the fuzz checks) would otherwise map, fault in and
    // unmap 300 kB for each, which costs more than the run it holds. Inline,
    // since the display modules read pixels() without linking the core.
    class FrameBuffer {
    public:
        FrameBuffer() = default;
        // A copy of the screen holds a frame of its own.
        FrameBuffer(const FrameBuffer& other) { copyFrom(other); }
        FrameBuffer& operator=(const FrameBuffer& other) {
            if (this != &other) copyFrom(other);
            return *this;
        }
        FrameBuffer(FrameBuffer&&) noexcept = default;
        FrameBuffer& operator=(FrameBuffer&&) noexcept = default;
        ~FrameBuffer() = default;

        // The frame if it has been made, else null.
        std::uint8_t* get() const { return bytes_.get(); }
        // The frame, made now if it was not.
        std::uint8_t* made() {
            if (!bytes_) {
                if (std::uint8_t* kept = spare().exchange(nullptr)) {
                    std::memset(kept, 0, kFrameSize);
                    bytes_.reset(kept);
                } else {
                    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(kFrameSize, 1)));
                }
                if (!bytes_) throw std::bad_alloc();
            }
            return bytes_.get();
        }
        void reset() { bytes_.reset(); }

    private:
        // One frame given back, for the next made; atomic, since a display
        // may copy the screen on a thread of its own.
        static std::atomic<std::uint8_t*>& spare() {
            static std::atomic<std::uint8_t*> kept{nullptr};
            return kept;
        }
        struct Free {
            void operator()(std::uint8_t* bytes) const { std::free(spare().exchange(bytes)); }
        };
        void copyFrom(const FrameBuffer& other) {
            if (other.bytes_) std::memcpy(made(), other.bytes_.get(), kFrameSize);
            else bytes_.reset();
        }
        std::unique_ptr<std::uint8_t[], Free> bytes_;
    };
    std::uint8_t* frame() const { return frame_.made(); }
    void clearFrame() { frame_.reset(); }

    Mode mode_ = Mode::Text;
    std::array<Cell, kColumns * kGraphicsRows> cells_{};
    mutable FrameBuffer frame_;
    std::array<Rgb, 16> palette_{};
    int row_ = 0, column_ = 0;
    int textColour_ = 7;
    int background_ = 0;  // text mode: 0..7
    int drawColour_ = 15;
    int currentX_ = 0, currentY_ = 0;
    std::uint64_t version_ = 1, pixelVersion_ = 1;
};

// The 16 rows of an 8-pixel-wide glyph of the VGA font for a CP866 byte,
// most significant bit leftmost.
std::span<const std::uint8_t, 16> glyph(std::uint8_t byte);

}  // namespace vga
