#include "textscreens/title_banner.h"

#include <cstddef>
#include <string_view>

namespace {

// The letters as a picture of marks ('#'), two picture lines per screen row
// (upper and lower half of the cell); picture column 1 is screen column 13.
// A cell becomes a full, lower-half or upper-half block, or a blank.
constexpr int kFirstColumn = 13;
constexpr int kFirstRow = 9;
constexpr int kWidth = 54;  // screen columns 13 to 66
constexpr std::string_view kPicture[] = {
    "#.....#...##...####..#....#.####..#......####..#######",
    "#.....#..#..#..#...#.##...#.#...#.#.....#....#....#...",
    "#.....#.#....#.#...#.##...#.#...#.#.....#....#....#...",
    ".#...#..#....#.#...#.#.#..#.#...#.#.....#....#....#...",
    ".#...#..#....#.####..#.#..#.####..#.....#....#....#...",
    ".#...#..######.#.#...#..#.#.#.....#.....#....#....#...",
    "..#.#...#....#.#..#..#..#.#.#.....#.....#....#....#...",
    "..#.#...#....#.#...#.#...##.#.....#.....#....#....#...",
    "..#.#...#....#.#...#.#...##.#.....#.....#....#....#...",
    "...#....#....#.#...#.#....#.#.....#####..####.....#...",
};
constexpr int kPictureLines = static_cast<int>(std::size(kPicture));
static_assert(kPictureLines == 2 * 5);

consteval bool Marked(int line, int column) {
    const std::string_view text = kPicture[line];
    if (text.size() != kWidth) throw "banner picture line of the wrong width";
    const char c = text[static_cast<std::size_t>(column - kFirstColumn)];
    if (c != '#' && c != '.') throw "banner picture holds something other than marks";
    return c == '#';
}

consteval char BlockAt(int row, int column) {
    const int upper = 2 * (row - kFirstRow);
    const bool top = Marked(upper, column);
    const bool bottom = Marked(upper + 1, column);
    if (top && bottom) return static_cast<char>(219);
    if (bottom) return static_cast<char>(220);
    if (top) return static_cast<char>(223);
    return ' ';
}

// `N` cells of screen row `row` from `column` on, with the four zero bytes
// behind them. Rows 12 and 13: the first piece ends in a blank at column 57
// (`endInBlank`).
template <std::size_t N>
consteval cp866::Text<N + 4> Piece(int row, int column, bool endInBlank = false) {
    cp866::Text<N + 4> piece;
    for (std::size_t k = 0; k < N; ++k) piece.bytes[k] = BlockAt(row, column + static_cast<int>(k));
    if (endInBlank) piece.bytes[N - 1] = ' ';
    return piece;
}

// The zero bytes behind a short second piece show as blanks, so the
// picture must have no marks there.
consteval bool BlankFrom(int row, int column) {
    for (int c = column; c < kFirstColumn + kWidth; ++c)
        if (BlockAt(row, c) != ' ') return false;
    return true;
}
static_assert(BlankFrom(10, 57 + 7), "row 10 ends at column 63");
static_assert(BlankFrom(12, 57 + 7), "row 12 ends at column 63");
static_assert(BlankFrom(13, 57 + 8), "row 13 ends at column 64");

consteval TitleBannerPieces MakeTitleBanner() {
    return {
        Piece<44>(9, 13),        Piece<10>(9, 57),  Piece<44>(10, 13),       Piece<7>(10, 57),
        Piece<44>(11, 13),       Piece<10>(11, 57), Piece<45>(12, 13, true), Piece<7>(12, 57),
        Piece<45>(13, 13, true), Piece<8>(13, 57),
    };
}

}  // namespace

constinit const TitleBannerPieces TitleBanner = MakeTitleBanner();
