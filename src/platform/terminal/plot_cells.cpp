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

// Block art's two colours, exactly: the cell's one line colour and the
// background, whichever of them chafa's blend is nearer.
void exactColours(TermCell& out, const IndexedImage& image, int r, int c,
                  const std::array<std::uint32_t, 16>& palette) {
    const std::uint32_t background = palette[0];
    std::uint8_t ink = 0;
    for (int y = 0; y < kSymbolPixels && ink == 0; ++y)
        for (int x = 0; x < kSymbolPixels && ink == 0; ++x)
            ink = image.pixels[static_cast<std::size_t>(r * kSymbolPixels + y) *
                                   static_cast<std::size_t>(image.width) +
                               static_cast<std::size_t>(c * kSymbolPixels + x)];
    if (ink == 0) {
        out = TermCell{U' ', background, background, false};
        return;
    }
    const std::uint32_t line = palette[ink];
    const auto exact = [&](std::uint32_t blend) {
        return squaredDistance(blend, line) < squaredDistance(blend, background) ? line : background;
    };
    out.fg = exact(out.fg);
    out.bg = exact(out.bg);
    if (out.fg == out.bg && out.ch != U' ') out.ch = out.fg == line ? U'█' : U' ';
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

PlotShape plotShape(int columns, int rows) {
    columns = std::max(columns, 0);
    rows = std::max(rows, 0);
    // Steps of a fifth: the grid's 20 pixels are then a whole number of
    // dots (5 at 80 x 30), so its lines stay evenly spaced.
    constexpr int kStepColumns = vga::kColumns / 5, kStepRows = kScreenRows / 5;
    if (columns >= vga::kColumns && rows >= kScreenRows) {
        const int steps = std::min({columns / kStepColumns, rows / kStepRows, 5 * kMostPlotScale});
        return {steps * kStepColumns, steps * kStepRows};
    }
    const int narrower = columns >= kStepColumns ? columns / kStepColumns * kStepColumns : columns;
    return {std::min(narrower, vga::kColumns), std::min(rows, kScreenRows)};
}

namespace {

// The pixel rows [top, bottom) of `rows` terminal rows of even height.
std::vector<RowBand> evenBands(int rows) {
    std::vector<RowBand> bands;
    for (int k = 0; k < rows; ++k)
        bands.push_back(RowBand{k * vga::kHeight / rows, (k + 1) * vga::kHeight / rows, -1});
    return bands;
}

int bandHolding(const std::vector<RowBand>& bands, int y) {
    for (std::size_t r = 0; r < bands.size(); ++r)
        if (y >= bands[r].top && y < bands[r].bottom) return static_cast<int>(r);
    return bands.empty() ? -1 : static_cast<int>(bands.size()) - 1;
}

bool writtenCell(const vga::Cell& cell, bool intact) { return intact && (cell.attr & 15) != 0; }

}  // namespace

// Text keeps one character a cell, so on a plot of another width it cannot
// stay over its own pixels. Each piece of text stands in the middle of where
// its cells' pixels went; pieces in neighbouring rows that overlap (the legend's
// right-aligned values, a prompt and the answer below it) move as one
// block, so that they stay aligned as they were.
void PlotCells::placeText(const vga::VirtualScreen& screen, const std::array<bool, 30>& textRows,
                          PlotShape shape) {
    texts_.clear();
    std::array<int, kScreenRows> rowOf{};
    rowOf.fill(-1);
    std::vector<bool> taken(bands_.size());
    for (std::size_t r = 0; r < bands_.size(); ++r)
        if (bands_[r].textRow >= 0) {
            rowOf[static_cast<std::size_t>(bands_[r].textRow)] = static_cast<int>(r);
            taken[r] = true;
        }
    for (int r = 0; r < kScreenRows; ++r) {
        if (!textRows[static_cast<std::size_t>(r)] || rowOf[static_cast<std::size_t>(r)] >= 0) continue;
        // Where the rows are shared alike, the text goes where the middle of
        // its row went, unless other text is there already.
        const int band = bandHolding(bands_, r * vga::kCellHeight + vga::kCellHeight / 2);
        if (band < 0 || taken[static_cast<std::size_t>(band)]) continue;
        taken[static_cast<std::size_t>(band)] = true;
        rowOf[static_cast<std::size_t>(r)] = band;
    }

    for (int r = 0; r < kScreenRows; ++r) {
        if (rowOf[static_cast<std::size_t>(r)] < 0) continue;
        const auto cells = screen.row(r);
        const auto intact = host_.intactText(screen, r);
        // A piece is what was written there together with its blanks: cells
        // still as written, in a colour that shows, some of them with ink.
        int c = 0;
        while (c < vga::kColumns) {
            if (!writtenCell(cells[static_cast<std::size_t>(c)], intact[static_cast<std::size_t>(c)])) {
                ++c;
                continue;
            }
            int end = c;
            bool ink = false;
            for (; end < vga::kColumns &&
                   writtenCell(cells[static_cast<std::size_t>(end)], intact[static_cast<std::size_t>(end)]);
                 ++end)
                ink = ink || hasInk(cells[static_cast<std::size_t>(end)].byte, host_);
            if (ink) texts_.push_back(PlacedText{r, c, end, rowOf[static_cast<std::size_t>(r)], c});
            c = end;
        }
    }

    // Blocks of pieces in neighbouring rows that overlap.
    std::vector<std::size_t> block(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        block[i] = i;
        for (std::size_t j = 0; j < i; ++j)
            if (texts_[j].screenRow + 1 == texts_[i].screenRow && texts_[j].first <= texts_[i].end &&
                texts_[i].first <= texts_[j].end) {
                const std::size_t from = block[i], to = block[j];
                for (std::size_t k = 0; k <= i; ++k)
                    if (block[k] == from) block[k] = to;
            }
    }
    for (std::size_t b = 0; b < texts_.size(); ++b) {
        int first = vga::kColumns, end = 0;
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (block[i] == b) {
                first = std::min(first, texts_[i].first);
                end = std::max(end, texts_[i].end);
            }
        if (end == 0) continue;
        // The block's middle over the middle of where its cells went.
        const int at = std::clamp(((first + end) * shape.columns / vga::kColumns - (end - first)) / 2, 0,
                                  std::max(0, shape.columns - (end - first)));
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (block[i] == b) texts_[i].at = at + texts_[i].first - first;
    }

    // Pieces that a narrower plot pushes together keep their order.
    std::sort(texts_.begin(), texts_.end(), [](const PlacedText& a, const PlacedText& b) {
        return a.row != b.row ? a.row < b.row : a.at < b.at;
    });
    for (std::size_t i = 1; i < texts_.size(); ++i)
        if (texts_[i].row == texts_[i - 1].row)
            texts_[i].at = std::max(texts_[i].at, texts_[i - 1].at + texts_[i - 1].end - texts_[i - 1].first);
}

std::pair<int, int> PlotCells::cellOf(int screenRow, int screenColumn) const {
    for (const PlacedText& text : texts_)
        if (text.screenRow == screenRow && screenColumn >= text.first && screenColumn <= text.end)
            return {text.row, std::min(text.at + screenColumn - text.first, std::max(shape_.columns - 1, 0))};
    int row = -1;
    for (const PlacedText& text : texts_)
        if (text.screenRow == screenRow) row = text.row;
    if (row < 0) row = bandHolding(bands_, screenRow * vga::kCellHeight + vga::kCellHeight / 2);
    const int column =
        std::clamp(screenColumn * shape_.columns / vga::kColumns, 0, std::max(shape_.columns - 1, 0));
    return {std::max(row, 0), column};
}

TermGrid PlotCells::render(const vga::VirtualScreen& screen, PlotShape shape) {
    bands_.clear();
    texts_.clear();
    shape_ = PlotShape{std::clamp(shape.columns, 0, vga::kColumns * kMostPlotScale),
                       std::clamp(shape.rows, 0, kScreenRows * kMostPlotScale)};
    if (screen.mode() != vga::Mode::Graphics || shape_.rows <= 0 || shape_.columns <= 0) return {};
    const int columns = shape_.columns, rows = shape_.rows;
    const std::array<bool, 30> textRows = rowsWithText(screen, host_);
    bands_ = rows <= kScreenRows ? mapPlotRows(textRows, rows) : evenBands(rows);
    placeText(screen, textRows, shape_);

    // The drawing without the text shown as text.
    const auto screenPixels = screen.pixels();
    std::vector<std::uint8_t> frame(screenPixels.begin(), screenPixels.end());
    for (const PlacedText& text : texts_)
        for (int y = text.screenRow * vga::kCellHeight; y < (text.screenRow + 1) * vga::kCellHeight; ++y)
            std::fill_n(
                frame.begin() + static_cast<std::ptrdiff_t>(y) * vga::kWidth + text.first * vga::kCellWidth,
                (text.end - text.first) * vga::kCellWidth, std::uint8_t{0});

    // Each band shrunk (or grown) to one row of symbol cells, keeping lines of one pixel.
    IndexedImage image{columns * kSymbolPixels, rows * kSymbolPixels, {}};
    image.pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (const RowBand& band : bands_) {
        const auto from = frame.begin() + static_cast<std::ptrdiff_t>(band.top) * vga::kWidth;
        const auto to = frame.begin() + static_cast<std::ptrdiff_t>(band.bottom) * vga::kWidth;
        const IndexedImage strip = shrinkKeepingLines(
            IndexedImage{vga::kWidth, band.bottom - band.top, {from, to}}, image.width, kSymbolPixels);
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
        grid =
            chafa_->symbols(RgbImage{image.width, image.height, rgb}, PictureSize{columns, rows}, background);
        if (grid.rows() != rows || grid.columns() != columns) return grid;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) exactColours(grid.at(r, c), image, r, c, palette);
    }

    for (const PlacedText& text : texts_) {
        const auto cells = screen.row(text.screenRow);
        const auto intact = host_.intactText(screen, text.screenRow);
        for (int k = text.first; k < text.end; ++k) {
            const int c = text.at + k - text.first;
            if (c < 0 || c >= columns) break;
            // A cell drawn over since is part of the drawing.
            if (!intact[static_cast<std::size_t>(k)]) continue;
            const vga::Cell& cell = cells[static_cast<std::size_t>(k)];
            const int colour = cell.attr & 15;
            // Text in the background colour leaves only background.
            grid.at(text.row, c) =
                colour == 0 ? TermCell{U' ', background, background, false}
                            : TermCell{cp866::displayedCharacter(cell.byte),
                                       palette[static_cast<std::size_t>(colour)], background, false};
        }
    }
    return grid;
}

}  // namespace term
