#include "plot_cells.h"

#include <algorithm>

#include "graphics_mode.h"
#include "platform/hub/module_host.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"

namespace term {

namespace {

constexpr int kScreenRows = vga::kGraphicsRows;
constexpr int kSymbolPixels = ChafaPicture::kSymbolPixels;

bool hasInk(std::uint8_t byte, const ModuleHost& host) {
    const auto rows = host.glyph(byte);
    return std::any_of(rows.begin(), rows.end(), [](std::uint8_t bits) { return bits != 0; });
}

long squaredDistance(std::uint32_t a, std::uint32_t b) {
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long d = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Screen rows [first, first + count) shown on `share` terminal rows.
void shareRows(std::vector<RowBand>& bands, int first, int count, int share) {
    const int top = first * vga::kCellHeight, height = count * vga::kCellHeight;
    for (int k = 0; k < share; ++k)
        bands.push_back(RowBand{top + k * height / share, top + (k + 1) * height / share, -1});
}

// A symbol can only place its dots on a grid within the cell (2 x 4 for
// Braille, 2 x 2 for the halves of block art), and a line thinner than a
// dot matches no symbol better than a blank does. So every dot that a line
// touches is filled whole first: the line then is exactly a pattern of
// dots, and the closest symbol draws it.
void fillTouchedDots(IndexedImage& image, int dotRows) {
    const int dotWidth = kSymbolPixels / 2, dotHeight = kSymbolPixels / dotRows;
    const auto width = static_cast<std::size_t>(image.width);
    for (int y0 = 0; y0 + dotHeight <= image.height; y0 += dotHeight) {
        for (int x0 = 0; x0 + dotWidth <= image.width; x0 += dotWidth) {
            std::uint8_t ink = 0;
            for (int y = y0; y < y0 + dotHeight; ++y)
                for (int x = x0; x < x0 + dotWidth; ++x)
                    if (const std::uint8_t p =
                            image.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)])
                        ink = p;
            if (ink == 0) continue;
            for (int y = y0; y < y0 + dotHeight; ++y)
                for (int x = x0; x < x0 + dotWidth; ++x)
                    image.pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = ink;
        }
    }
}

// After fillTouchedDots each cell is exactly one Braille pattern, so the
// dots are read off directly. libchafa's symbol search finds the same
// symbols (the panes of both were compared on every example) but took most
// of the time of a page (2.6 of 6.9 ms, terminal benchmark).
TermGrid brailleCells(const IndexedImage& image, const std::array<std::uint32_t, 16>& palette) {
    // Bit of each dot, by row (0..3) and column (0..1), as Unicode numbers them.
    constexpr std::array<std::array<unsigned, 2>, 4> kDotBit = {
        {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}}};
    constexpr int dotWidth = kSymbolPixels / 2, dotHeight = kSymbolPixels / 4;
    const int rows = image.height / kSymbolPixels, columns = image.width / kSymbolPixels;
    const std::uint32_t background = palette[0];
    TermGrid grid(rows, columns, TermCell{U' ', background, background, false});
    const auto width = static_cast<std::size_t>(image.width);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            unsigned bits = 0;
            std::uint8_t ink = 0;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint8_t p =
                        image.pixels[static_cast<std::size_t>(r * kSymbolPixels + dy * dotHeight) * width +
                                     static_cast<std::size_t>(c * kSymbolPixels + dx * dotWidth)];
                    if (p == 0) continue;
                    bits |= kDotBit[static_cast<std::size_t>(dy)][static_cast<std::size_t>(dx)];
                    ink = p;
                }
            if (bits != 0)
                grid.at(r, c) =
                    TermCell{static_cast<char32_t>(0x2800 + bits), palette[ink & 15u], background, false};
        }
    }
    return grid;
}

}  // namespace

std::vector<RowBand> mapPlotRows(const std::array<bool, 30>& textRows, int terminalRows) {
    std::vector<RowBand> bands;
    if (terminalRows <= 0) return bands;
    if (terminalRows >= kScreenRows) {
        for (int r = 0; r < kScreenRows; ++r)
            bands.push_back(RowBand{r * vga::kCellHeight, (r + 1) * vga::kCellHeight,
                                    textRows[static_cast<std::size_t>(r)] ? r : -1});
        return bands;
    }
    const int textCount = static_cast<int>(std::count(textRows.begin(), textRows.end(), true));
    int runs = 0;
    for (int r = 0; r < kScreenRows; ++r)
        if (!textRows[static_cast<std::size_t>(r)] && (r == 0 || textRows[static_cast<std::size_t>(r - 1)]))
            ++runs;
    // Every run of drawing needs a row too, or what it shows would be lost.
    if (textCount + runs > terminalRows) {
        shareRows(bands, 0, kScreenRows, terminalRows);
        return bands;
    }
    // Each run one row, and the rest in proportion to the runs' heights,
    // taken in order so that the shares add up exactly.
    const int drawingRows = kScreenRows - textCount, spare = terminalRows - textCount - runs;
    int drawingSeen = 0;
    for (int r = 0; r < kScreenRows;) {
        if (textRows[static_cast<std::size_t>(r)]) {
            bands.push_back(RowBand{r * vga::kCellHeight, (r + 1) * vga::kCellHeight, r});
            ++r;
            continue;
        }
        int end = r;
        while (end < kScreenRows && !textRows[static_cast<std::size_t>(end)]) ++end;
        const int before = drawingSeen * spare / drawingRows;
        drawingSeen += end - r;
        const int after = drawingSeen * spare / drawingRows;
        shareRows(bands, r, end - r, 1 + after - before);
        r = end;
    }
    return bands;
}

std::array<bool, 30> rowsWithText(const vga::VirtualScreen& screen, const ModuleHost& host) {
    std::array<bool, 30> text{};
    if (screen.mode() != vga::Mode::Graphics) return text;
    for (int r = 0; r < kScreenRows; ++r) {
        const auto cells = screen.row(r);
        const auto intact = host.intactText(screen, r);
        for (int c = 0; c < vga::kColumns; ++c) {
            const vga::Cell& cell = cells[static_cast<std::size_t>(c)];
            if (intact[static_cast<std::size_t>(c)] && (cell.attr & 15) != 0 && hasInk(cell.byte, host)) {
                text[static_cast<std::size_t>(r)] = true;
                break;
            }
        }
    }
    return text;
}

TermGrid PlotCells::render(const vga::VirtualScreen& screen, int terminalRows) {
    if (screen.mode() != vga::Mode::Graphics || terminalRows <= 0) return {};
    bands_ = mapPlotRows(rowsWithText(screen, host_), terminalRows);
    const std::vector<RowBand>& bands = bands_;
    const int rows = static_cast<int>(bands.size());
    const auto frame = screen.pixels();

    // Each band shrunk to one row of symbol cells, keeping lines of one pixel.
    IndexedImage image{vga::kWidth, rows * kSymbolPixels, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (const RowBand& band : bands) {
        const auto from = frame.begin() + static_cast<std::ptrdiff_t>(band.top) * vga::kWidth;
        const auto to = frame.begin() + static_cast<std::ptrdiff_t>(band.bottom) * vga::kWidth;
        const IndexedImage strip = shrinkKeepingLines(
            IndexedImage{vga::kWidth, band.bottom - band.top, {from, to}}, vga::kWidth, kSymbolPixels);
        image.pixels.insert(image.pixels.end(), strip.pixels.begin(), strip.pixels.end());
    }
    keepOneColourPerCell(image, kSymbolPixels, kSymbolPixels);
    fillTouchedDots(image, symbols_ == SymbolSet::Thin ? 4 : 2);

    std::array<std::uint32_t, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = vga::packRgb(screen.palette()[i]);
    const std::uint32_t background = palette[0];
    TermGrid grid;
    if (symbols_ == SymbolSet::Thin) {
        grid = brailleCells(image, palette);
    } else {
        if (!chafa_) chafa_ = std::make_unique<ChafaPicture>(symbols_);
        const std::vector<std::uint8_t> rgb = toRgb8(image, palette);
        grid = chafa_->symbols(RgbImage{image.width, image.height, rgb}, PictureSize{vga::kColumns, rows},
                               background);
        if (grid.rows() != rows) return grid;
    }

    for (int r = 0; r < rows; ++r) {
        const RowBand& band = bands[static_cast<std::size_t>(r)];
        std::span<const vga::Cell> cells;
        if (band.textRow >= 0) cells = screen.row(band.textRow);
        const auto intact =
            band.textRow >= 0 ? host_.intactText(screen, band.textRow) : std::bitset<vga::kColumns>{};
        for (int c = 0; c < vga::kColumns; ++c) {
            TermCell& out = grid.at(r, c);
            if (intact[static_cast<std::size_t>(c)]) {
                const vga::Cell& cell = cells[static_cast<std::size_t>(c)];
                const int colour = cell.attr & 15;
                // Text in the background colour leaves only background.
                out = colour == 0 ? TermCell{U' ', background, background, false}
                                  : TermCell{cp866::displayedCharacter(cell.byte),
                                             palette[static_cast<std::size_t>(colour)], background, false};
                continue;
            }
            if (symbols_ == SymbolSet::Thin) continue;
            // The symbol's two colours, exactly: the cell's one line colour
            // and the background, whichever chafa's blend is nearer.
            std::uint8_t ink = 0;
            for (int y = 0; y < kSymbolPixels && ink == 0; ++y)
                for (int x = 0; x < kSymbolPixels && ink == 0; ++x)
                    ink = image.pixels[static_cast<std::size_t>(r * kSymbolPixels + y) *
                                           static_cast<std::size_t>(image.width) +
                                       static_cast<std::size_t>(c * kSymbolPixels + x)];
            if (ink == 0) {
                out = TermCell{U' ', background, background, false};
                continue;
            }
            const std::uint32_t line = palette[ink];
            const auto exact = [&](std::uint32_t blend) {
                return squaredDistance(blend, line) < squaredDistance(blend, background) ? line : background;
            };
            out.fg = exact(out.fg);
            out.bg = exact(out.bg);
            if (out.fg == out.bg && out.ch != U' ') out.ch = out.fg == line ? U'█' : U' ';
        }
    }
    return grid;
}

}  // namespace term
