#include "platform/screen/vga_screen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace vga {

// Made from the console font at build time (tools/make_font_table).
extern const std::array<std::uint8_t, 256 * 16> kFontGlyphs;

std::span<const std::uint8_t, 16> glyph(std::uint8_t byte) {
    return std::span<const std::uint8_t, 16>(kFontGlyphs.data() + std::size_t{byte} * 16, 16);
}

namespace {

constexpr Cell kBlankTextCell{' ', 0x07};
// Mode 18 keeps no background in its cell record: a cleared cell is a blank
// in index 0.
constexpr Cell kBlankGraphicsCell{' ', 0x00};

// Coordinates are held as integers within +-2^30: far beyond the screen, yet
// small enough that the line arithmetic below cannot overflow 64 bits.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30

// Nearest pixel, halves to even, for any double. NaN is taken as far off the
// top left, the way an FPU turns an unrepresentable value into its most
// negative integer: whatever is drawn towards it leaves the screen instead
// of landing on a real pixel.
std::int64_t toPixel(double v) {
    if (std::isnan(v)) return -static_cast<std::int64_t>(kCoordinateLimit);
    v = std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
    const double whole = std::floor(v);
    const double fraction = v - whole;  // exact: |v| <= 2^30
    const auto pixel = static_cast<std::int64_t>(whole);
    return (fraction > 0.5 || (fraction == 0.5 && (pixel & 1) != 0)) ? pixel + 1 : pixel;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Text-mode attribute of text in a colour 0..31 (16..31 blink) on a background 0..7.
std::uint8_t textAttribute(int colour, int background) {
    return static_cast<std::uint8_t>((colour >= 16 ? 0x80 : 0) | ((background & 7) << 4) | (colour & 15));
}

// A line is drawn from its end with the smaller major-axis coordinate, so A
// to B and B to A give the same pixels. Step t along the major axis puts the
// minor coordinate at start + t * d / n rounded (halves upwards): a closed
// form, so clipping to the screen only narrows the range of t and a clipped
// line shows exactly the pixels of the whole one.
bool drawLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint8_t* frame,
              std::uint8_t colour) {
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    std::int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const std::int64_t majorSize = xMajor ? kWidth : kHeight;
    const std::int64_t minorSize = xMajor ? kHeight : kWidth;
    const std::int64_t majorStride = xMajor ? 1 : kWidth;
    const std::int64_t minorStride = xMajor ? kWidth : 1;
    const std::int64_t n = a1 - a0, d = b1 - b0;
    // Only steps whose major coordinate is on the screen: at most 640 of them.
    const std::int64_t tFirst = std::max<std::int64_t>(0, -a0);
    const std::int64_t tLast = std::min<std::int64_t>(n, majorSize - 1 - a0);
    if (tFirst > tLast) return false;
    if (n == 0) {  // a single pixel
        if (b0 < 0 || b0 >= minorSize) return false;
        frame[a0 * majorStride + b0 * minorStride] = colour;
        return true;
    }
    // The closed form once, at the first visible step; from there the
    // quotient and remainder of (2 t d + n) / 2n follow step by step, which
    // keeps divisions out of the pixel loop. |d| <= n, so a step moves the
    // minor coordinate by at most one. |t| <= 2^30 + 640 and |d| <= 2^31, so
    // 2 t d fits in 64 bits.
    const std::int64_t twoN = 2 * n, twoD = 2 * d;
    const std::int64_t numerator = 2 * tFirst * d + n;
    // A line that starts on the screen starts at quotient 0, remainder n.
    const std::int64_t q = tFirst == 0 ? 0 : floorDiv(numerator, twoN);
    std::int64_t r = numerator - q * twoN;  // 0 <= r < 2n
    std::int64_t b = b0 + q;
    const std::int64_t a = a0 + tFirst;
    // Index of (a, b) in the frame; meaningful only while b is on the screen.
    std::int64_t at = a * majorStride + b * minorStride;
    // The minor coordinate only ever moves one way along a line, so each
    // direction gets a loop of its own with a single test, kept free of
    // branches: on a slanted line the minor steps come irregularly, and
    // mispredicted branches would cost more than the pixels.
    bool drawn = false;
    auto pixelLoop = [&](auto towardsGreater) {
        for (std::int64_t t = tFirst; t <= tLast; ++t) {
            if (static_cast<std::uint64_t>(b) < static_cast<std::uint64_t>(minorSize)) {
                frame[at] = colour;
                drawn = true;
            }
            r += twoD;
            std::int64_t move;
            if constexpr (towardsGreater) {
                move = r >= twoN;
                r -= move ? twoN : 0;
            } else {
                move = -std::int64_t{r < 0};
                r += move ? twoN : 0;
            }
            b += move;
            at += majorStride + move * minorStride;
        }
    };
    if (d >= 0) pixelLoop(std::true_type{});
    else pixelLoop(std::false_type{});
    return drawn;
}

}  // namespace

VirtualScreen::VirtualScreen() {
    palette_ = kStandardPalette;
    cells_.fill(kBlankTextCell);
}

void VirtualScreen::setMode(int mode) {
    if (mode == 18) {
        mode_ = Mode::Graphics;
        clearFrame();
        cells_.fill(kBlankGraphicsCell);
        palette_ = kStandardPalette;
        background_ = 0;
        textColour_ = 15;
        drawColour_ = 15;
        currentX_ = currentY_ = 0;
    } else if (mode == -1) {
        mode_ = Mode::Text;
        cells_.fill(kBlankTextCell);
        palette_ = kStandardPalette;
        background_ = 0;
        textColour_ = 7;
    } else {
        return;
    }
    row_ = column_ = 0;
    // The whole picture is another one now, even where no pixel changed.
    pixelsChanged();
}

void VirtualScreen::setTextColour(int index) {
    const int limit = mode_ == Mode::Text ? 31 : 15;
    textColour_ = (index >= 0 && index <= limit) ? index : 15;
}

void VirtualScreen::setBackground(std::int32_t value) {
    if (mode_ == Mode::Text) {
        background_ = value & 7;
        return;
    }
    if ((value & ~std::int32_t{0x003F3F3F}) != 0) return;
    palette_[0] = Rgb{static_cast<std::uint8_t>(value & 63), static_cast<std::uint8_t>((value >> 8) & 63),
                      static_cast<std::uint8_t>((value >> 16) & 63)};
    background_ = value;
    pixelsChanged();
}

void VirtualScreen::setDrawColour(int index) {
    if (mode_ != Mode::Graphics) return;
    drawColour_ = (index >= 0 && index <= 15) ? index : 15;
}

void VirtualScreen::clearScreen(int /*control*/) {
    if (mode_ == Mode::Text) {
        cells_.fill(Cell{' ', textAttribute(textColour_, background_)});
        changed();
    } else {
        clearFrame();
        cells_.fill(kBlankGraphicsCell);
        pixelsChanged();
    }
    row_ = column_ = 0;
}

void VirtualScreen::setTextCell(int row, int column) {
    const int r = std::clamp(row, 1, rows()) - 1;
    const int c = std::clamp(column, 1, kColumns) - 1;
    if (r == row_ && c == column_) return;
    row_ = r;
    column_ = c;
    changed();
}

void VirtualScreen::writeText(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) return;
    for (int i = 0; i < length; ++i) putCell(static_cast<std::uint8_t>(bytes[i]), false);
}

void VirtualScreen::moveTo(double x, double y) {
    if (mode_ != Mode::Graphics) return;
    currentX_ = static_cast<int>(toPixel(x));
    currentY_ = static_cast<int>(toPixel(y));
}

void VirtualScreen::lineTo(double x, double y) {
    if (mode_ != Mode::Graphics) return;
    const std::int64_t x1 = toPixel(x), y1 = toPixel(y);
    if (drawLine(currentX_, currentY_, x1, y1, frame(), static_cast<std::uint8_t>(drawColour_ & 15)))
        pixelsChanged();
    currentX_ = static_cast<int>(x1);
    currentY_ = static_cast<int>(y1);
}

void VirtualScreen::drawBox(int control, double x1, double y1, double x2, double y2) {
    if (mode_ != Mode::Graphics) return;
    const std::int64_t left = toPixel(x1), top = toPixel(y1), right = toPixel(x2), bottom = toPixel(y2);
    if (control == 2) {
        std::uint8_t* pixels = frame();
        const auto colour = static_cast<std::uint8_t>(drawColour_ & 15);
        bool drawn = drawLine(left, top, right, top, pixels, colour);
        drawn |= drawLine(right, top, right, bottom, pixels, colour);
        drawn |= drawLine(right, bottom, left, bottom, pixels, colour);
        drawn |= drawLine(left, bottom, left, top, pixels, colour);
        if (drawn) pixelsChanged();
    } else if (control == 3) {
        const std::int64_t xa = std::max<std::int64_t>(std::min(left, right), 0);
        const std::int64_t xb = std::min<std::int64_t>(std::max(left, right), kWidth - 1);
        const std::int64_t ya = std::max<std::int64_t>(std::min(top, bottom), 0);
        const std::int64_t yb = std::min<std::int64_t>(std::max(top, bottom), kHeight - 1);
        if (xa > xb || ya > yb) return;
        std::uint8_t* pixels = frame();
        for (std::int64_t py = ya; py <= yb; ++py)
            std::memset(&pixels[static_cast<std::size_t>(py * kWidth + xa)], drawColour_,
                        static_cast<std::size_t>(xb - xa + 1));
        pixelsChanged();
    }
}

void VirtualScreen::consolePut(std::uint8_t byte) { putCell(byte, true); }

void VirtualScreen::consoleLineBreak() {
    column_ = 0;
    if (++row_ == rows()) {
        scrollUp();
        row_ = rows() - 1;
    }
    changed();
}

void VirtualScreen::consoleBackspace() {
    if (row_ == 0 && column_ == 0) return;
    if (column_ > 0) {
        --column_;
    } else {
        --row_;
        column_ = kColumns - 1;
    }
    Cell& c = cells_[static_cast<std::size_t>(row_ * kColumns + column_)];
    if (mode_ == Mode::Text) {
        c.byte = ' ';
        changed();
    } else {
        paintCell(row_, column_, ' ', 15);
        c = Cell{' ', 15};
        pixelsChanged();
    }
}

const Cell& VirtualScreen::cell(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= kColumns)
        throw std::out_of_range("vga::VirtualScreen::cell: no such cell");
    return cells_[static_cast<std::size_t>(row * kColumns + column)];
}

std::bitset<kColumns> VirtualScreen::intactText(int row) const {
    if (row < 0 || row >= rows()) throw std::out_of_range("vga::VirtualScreen::intactText: no such row");
    std::bitset<kColumns> intact;
    if (mode_ == Mode::Text) return intact.set();
    // Computed from the pixels rather than tracked: every way of drawing
    // (lines, boxes, scrolling, clears) is then covered without bookkeeping.
    // No frame yet is every pixel index 0.
    const std::uint8_t* pixels = frame_.get();
    for (int column = 0; column < kColumns; ++column) {
        const Cell& c = cells_[static_cast<std::size_t>(row * kColumns + column)];
        const auto rows = glyph(c.byte);
        const auto ink = static_cast<std::uint8_t>(c.attr & 15);
        bool same = true;
        for (int y = 0; y < kCellHeight && same; ++y) {
            const std::uint8_t bits = rows[static_cast<std::size_t>(y)];
            const std::size_t at =
                static_cast<std::size_t>((row * kCellHeight + y) * kWidth + column * kCellWidth);
            for (int x = 0; x < kCellWidth; ++x)
                same = same && (pixels ? pixels[at + static_cast<std::size_t>(x)] : 0) ==
                                   ((bits & (0x80 >> x)) ? ink : 0);
        }
        intact[static_cast<std::size_t>(column)] = same;
    }
    return intact;
}

std::uint8_t VirtualScreen::pixel(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        throw std::out_of_range("vga::VirtualScreen::pixel: no such pixel");
    const std::uint8_t* pixels = frame_.get();
    return pixels ? pixels[static_cast<std::size_t>(y * kWidth + x)] : 0;
}

const std::array<Rgb, 16>& VirtualScreen::shownPalette() const {
    return mode_ == Mode::Text ? kStandardPalette : palette_;
}

void VirtualScreen::render(std::span<std::uint32_t> out, bool blinkVisible) const {
    const std::size_t width = static_cast<std::size_t>(renderWidth());
    const std::size_t height = static_cast<std::size_t>(renderHeight());
    if (out.size() < width * height)
        throw std::invalid_argument("vga::VirtualScreen::render: buffer too small");
    std::array<std::uint32_t, 16> colour{};
    for (std::size_t i = 0; i < 16; ++i) colour[i] = packRgb(shownPalette()[i]);
    if (mode_ == Mode::Graphics) {
        const std::uint8_t* pixels = frame_.get();
        if (!pixels) std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kFrameSize), colour[0]);
        else
            for (std::size_t i = 0; i < kFrameSize; ++i) out[i] = colour[pixels[i] & 15];
        return;
    }
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Cell& c = cells_[static_cast<std::size_t>(row * kColumns + column)];
            const std::uint32_t fg = colour[c.attr & 15];
            const std::uint32_t bg = colour[(c.attr >> 4) & 7];
            const bool hidden = (c.attr & 0x80) != 0 && !blinkVisible;
            const auto rows = glyph(c.byte);
            for (int y = 0; y < kCellHeight; ++y) {
                const std::uint8_t bits = hidden ? 0 : rows[static_cast<std::size_t>(y)];
                std::uint32_t* line =
                    &out[static_cast<std::size_t>((row * kCellHeight + y) * kWidth + column * kCellWidth)];
                for (int x = 0; x < kCellWidth; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

namespace {

// The eight pixels of a glyph row as four bytes of two 4-bit halves, in
// memory order, 0xf in each half whose pixel is set (leftmost pixel, the
// most significant bit, in the high half of the first byte).
std::uint32_t glyphRowNibbleMask(std::uint8_t bits) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> masks{};
        for (std::size_t b = 0; b < masks.size(); ++b) {
            std::array<std::uint8_t, 4> bytes{};
            for (std::size_t x = 0; x < 8; ++x)
                if (b & (0x80u >> x)) bytes[x / 2] |= static_cast<std::uint8_t>(x % 2 ? 0x0f : 0xf0);
            std::memcpy(&masks[b], bytes.data(), bytes.size());
        }
        return masks;
    }();
    return table[bits];
}

// Eight indices 0..15 (one a byte) into four bytes of two halves.
void packEight(const std::uint8_t* in, std::uint8_t* out) {
    std::uint64_t v;
    std::memcpy(&v, in, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t pairs = ((v & 0x000f000f000f000full) << 4) | ((v >> 8) & 0x000f000f000f000full);
        const auto four =
            static_cast<std::uint32_t>((pairs & 0xff) | ((pairs >> 8) & 0xff00) | ((pairs >> 16) & 0xff0000) |
                                       ((pairs >> 24) & 0xff000000));
        std::memcpy(out, &four, sizeof four);
    } else {
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<std::uint8_t>(((in[2 * k] & 15) << 4) | (in[2 * k + 1] & 15));
    }
}

}  // namespace

void VirtualScreen::renderPackedIndices(std::span<std::uint8_t> out, bool blinkVisible) const {
    constexpr std::size_t stride = kWidth / 2;
    const std::size_t height = static_cast<std::size_t>(renderHeight());
    if (out.size() < stride * height)
        throw std::invalid_argument("vga::VirtualScreen::renderPackedIndices: buffer too small");
    static_assert(kWidth % 8 == 0 && kCellWidth == 8);
    if (mode_ == Mode::Graphics) {
        const std::uint8_t* pixels = frame_.get();
        if (!pixels) std::memset(out.data(), 0, kFrameSize / 2);
        else
            for (std::size_t i = 0; i < kFrameSize; i += 8) packEight(&pixels[i], &out[i / 2]);
        return;
    }
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Cell& c = cells_[static_cast<std::size_t>(row * kColumns + column)];
            const std::uint32_t fg = 0x11111111u * (c.attr & 15u);
            const std::uint32_t bg = 0x11111111u * ((c.attr >> 4) & 7u);
            const bool hidden = (c.attr & 0x80) != 0 && !blinkVisible;
            const auto rows = glyph(c.byte);
            for (int y = 0; y < kCellHeight; ++y) {
                const std::uint32_t mask = glyphRowNibbleMask(hidden ? 0 : rows[static_cast<std::size_t>(y)]);
                const std::uint32_t four = (fg & mask) | (bg & ~mask);
                std::memcpy(&out[static_cast<std::size_t>(row * kCellHeight + y) * stride +
                                 static_cast<std::size_t>(column) * (kCellWidth / 2)],
                            &four, sizeof four);
            }
        }
    }
}

void VirtualScreen::putCell(std::uint8_t byte, bool console) {
    Cell& c = cells_[static_cast<std::size_t>(row_ * kColumns + column_)];
    if (mode_ == Mode::Text) {
        if (console) {
            c.byte = byte;
        } else {
            c = Cell{byte, textAttribute(textColour_, background_)};
        }
        changed();
    } else {
        const int colour = console ? 15 : textColour_;
        paintCell(row_, column_, byte, colour);
        c = Cell{byte, static_cast<std::uint8_t>(colour)};
        pixelsChanged();
    }
    advance();
}

void VirtualScreen::advance() {
    if (++column_ < kColumns) return;
    column_ = 0;
    if (++row_ == rows()) {
        scrollUp();
        row_ = rows() - 1;
    }
}

void VirtualScreen::scrollUp() {
    const std::size_t rowCells = kColumns;
    const std::size_t pageCells = rowCells * static_cast<std::size_t>(rows());
    std::copy(cells_.begin() + rowCells, cells_.begin() + static_cast<std::ptrdiff_t>(pageCells),
              cells_.begin());
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(pageCells - rowCells),
              cells_.begin() + static_cast<std::ptrdiff_t>(pageCells),
              mode_ == Mode::Text ? kBlankTextCell : kBlankGraphicsCell);
    if (mode_ == Mode::Graphics) {
        constexpr std::size_t band = std::size_t{kWidth} * kCellHeight;
        if (std::uint8_t* pixels = frame_.get()) {
            std::memmove(pixels, pixels + band, kFrameSize - band);
            std::memset(pixels + kFrameSize - band, 0, band);
        }
        pixelsChanged();
    }
}

// Every pixel of the cell: the glyph in the colour, the rest in index 0.
void VirtualScreen::paintCell(int row, int column, std::uint8_t byte, int colour) {
    const auto rows = glyph(byte);
    const auto ink = static_cast<std::uint8_t>(colour & 15);
    std::uint8_t* pixels = frame();
    for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t bits = rows[static_cast<std::size_t>(y)];
        std::uint8_t* line =
            &pixels[static_cast<std::size_t>((row * kCellHeight + y) * kWidth + column * kCellWidth)];
        for (int x = 0; x < kCellWidth; ++x) line[x] = (bits & (0x80 >> x)) ? ink : 0;
    }
}
}  // namespace vga
