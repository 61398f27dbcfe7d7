/*
 * Turns a description made of key lines and 20 rows of 20 letters into a Detail of painted
 * rectangles, with lengths in mm. Lines come in one at a time through line(), which treats them as
 * keys until 'grid' has been read, then as rows until 20 are stored, then as keys again, so keys
 * may also follow the rows. finish() first refuses a description with a part missing, then looks
 * for outside air touching inside air, and only then builds the Detail. That order matters,
 * because the later steps index the letters and read the optional values without testing them.
 */
#include "heatsolver/core/grid_form.h"

#include <array>
#include <cstdio>
#include <optional>

#include "heatsolver/core/description_words.h"
#include "heatsolver/core/materials.h"
#include "heatsolver/core/numbers.h"
#include "heatsolver/core/rectangle_form.h"
#include "heatsolver/core/tokens.h"

namespace heatsolver {

namespace {

// Surface resistances for a horizontal heat flow, m2K/W (EN ISO 6946): the
// grid form has always used these.
constexpr double kOutsideSurfaceResistance = 0.04;
constexpr double kInsideSurfaceResistance = 0.13;

// The third text is the example quoted when a value is missing: a bare 'outside' is answered with
// "give it as a number in C, for instance -26". The whole Quantity also goes to ParseNumber with
// the value's text.
constexpr Quantity kOutsideAir{"the outside air temperature", "C", "-26", -99, 99};
constexpr Quantity kInsideAir{"the inside air temperature", "C", "20", -99, 99};
constexpr Quantity kCell{"the cell size", "m", "0.05", 0.001, 1};

// Used in the message about an unknown letter only. Which letters are accepted is decided by
// FindGridLetter, so a material that gains or changes its grid letter needs this text changed by
// hand.
constexpr std::string_view kLetters = "o (outside air), i (inside air), B, C, W or M";

struct Given {
    std::optional<double> value;
    int line = 0;
};

class GridFormParser : public FormParser {
public:
    void line(int number, std::string_view text) override {
        // Rows come before keys: while rows are still missing, even a line such as 'inside 20' is
        // taken as a row and refused for its blank, not read as a key.
        if (gridLine_ > 0 && rows_ < kGridCells) {
            row(number, text);
            return;
        }
        // The title is recognised on the raw line, ahead of Tokenize, and ReadTitle receives the
        // whole line. The token passed to once() is therefore built by hand, with the column of
        // the first character that is not blank.
        if (FirstWord(text) == "title") {
            std::size_t offset = 0;
            TrimBlanks(text, &offset);
            once(titleLine_, {"title", {number, ColumnOf(text, offset)}}, "title");
            titleLine_ = number;
            title_ = ReadTitle(text, number, titleWhere_);
            return;
        }
        const std::vector<Token> tokens = Tokenize(text, number);
        if (tokens.empty()) return;
        const Token& key = tokens[0];
        const std::optional<GridKey> named = GridKeyNamed(key.text);
        if (named == GridKey::Outside) {
            value(outside_, tokens, kOutsideAir);
        } else if (named == GridKey::Inside) {
            value(inside_, tokens, kInsideAir);
        } else if (named == GridKey::Cell) {
            value(cell_, tokens, kCell);
        } else if (named == GridKey::Grid) {
            // A second 'grid' reaches this test only after all 20 rows are in; earlier it would be
            // taken as a row of 4 cells. Setting gridLine_ below is what makes line() read the
            // next lines as rows, so it comes after the tests.
            once(gridLine_, key, "grid");
            if (tokens.size() > 1)
                throw DescriptionError(tokens[1].where,
                                       "the grid's rows follow on the lines after 'grid'; "
                                       "leave the rest of this line empty");
            gridLine_ = number;
        } else if (IsRectangleFormKey(key.text)) {
            throw DescriptionError(key.where, "'" + std::string(key.text) +
                                                  "' belongs to the rectangle form, but this description "
                                                  "is a 20 x 20 grid; write it in one form or the other");
        } else {
            throw DescriptionError(key.where, "unknown key '" + Printable(key.text) +
                                                  "'; a grid description has the keys " + GridKeyList());
        }
    }

    // Something missing has no place of its own, so these messages point at column 1 of endLine.
    // The tests for the three values also guard detail(), which dereferences them, and the row
    // count guards letter(), which expects 400 letters.
    Detail finish(int endLine) override {
        const Location end{endLine, 1};
        if (titleLine_ == 0)
            throw DescriptionError(end,
                                   "the description has no title; add a line such as 'title Wall corner'");
        if (!outside_.value)
            throw DescriptionError(
                end, "the description has no outside air temperature; add a line such as 'outside -26'");
        if (!inside_.value)
            throw DescriptionError(
                end, "the description has no inside air temperature; add a line such as 'inside 20'");
        if (!cell_.value)
            throw DescriptionError(end,
                                   "the description has no cell size; add a line such as 'cell 0.05' "
                                   "(the edge of a square cell in metres)");
        if (gridLine_ == 0)
            throw DescriptionError(end,
                                   "the description has no grid; add a line 'grid' and the 20 rows "
                                   "of 20 material letters after it");
        if (rows_ < kGridCells)
            throw DescriptionError(
                end, "the grid has " + std::to_string(rows_) + " rows, not 20; add the missing rows");
        checkAir();
        return detail();
    }

private:
    // Only tests and throws; the caller records the line itself afterwards. A seenLine of 0 means
    // the key has not occurred.
    void once(int seenLine, const Token& key, const char* name) {
        if (seenLine > 0)
            throw DescriptionError(key.where, "'" + std::string(name) + "' is given twice (first on line " +
                                                  std::to_string(seenLine) + "); give it once");
    }

    void value(Given& given, const std::vector<Token>& tokens, const Quantity& quantity) {
        const Token& key = tokens[0];
        once(given.line, key, std::string(key.text).c_str());
        // Points to where the value would stand after one blank: for 'cell' at column 1 that is 1
        // + 4 + 1 = column 6.
        if (tokens.size() < 2)
            throw DescriptionError({key.where.line, key.where.column + static_cast<int>(key.text.size()) + 1},
                                   std::string(quantity.what) + " is missing; give it as a number in " +
                                       std::string(quantity.unit) + ", for instance " +
                                       std::string(quantity.example));
        if (tokens.size() > 2)
            throw DescriptionError(tokens[2].where,
                                   "'" + std::string(key.text) + "' takes one value; remove what follows it");
        given.value = ParseNumber(tokens[1].text, tokens[1].where, quantity);
        given.line = key.where.line;
    }

    // Blank lines and lines starting with '#' are skipped without counting, so they may stand
    // between rows. A row is stored only after all its tests have passed, and line() calls this
    // only while fewer than 20 rows are stored, which keeps rows_ within the two arrays.
    void row(int number, std::string_view text) {
        std::size_t offset = 0;
        const std::string_view trimmed = TrimBlanks(text, &offset);
        if (trimmed.empty() || trimmed.front() == '#') return;
        const int j = rows_ + 1;
        for (std::size_t k = 0; k < trimmed.size(); ++k) {
            const char c = trimmed[k];
            if (c == ' ' || c == '\t')
                throw DescriptionError({number, ColumnOf(text, offset + k)},
                                       "a blank within grid row " + std::to_string(j) +
                                           "; a row is 20 letters with nothing between them");
            // Only the bytes 0x21 to 0x7e belong in a row. The length test below relies on this:
            // with one byte for each letter, the size in bytes is the number of cells.
            if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
                RefuseCharacter(text, offset + k, number, "where a material letter belongs");
        }
        if (trimmed.size() != kGridCells)
            throw DescriptionError({number, ColumnOf(text, offset)},
                                   "grid row " + std::to_string(j) + " has " +
                                       std::to_string(trimmed.size()) +
                                       " cells, not 20; each row holds exactly 20 material letters");
        for (std::size_t k = 0; k < trimmed.size(); ++k) {
            const char c = trimmed[k];
            if (c != 'o' && c != 'i' && !FindGridLetter(c))
                throw DescriptionError({number, ColumnOf(text, offset + k)},
                                       "'" + std::string(1, c) + "' in grid row " + std::to_string(j) +
                                           ", column " + std::to_string(k + 1) +
                                           " is not a material; the letters are " + std::string(kLetters));
        }
        // The rows are joined without separators into one string of 400 letters, which letter()
        // indexes. The line and offset of each row are kept beside it, because skipped lines and
        // leading blanks mean they cannot be worked out from the row number.
        letters_ += trimmed;
        rowLines_[static_cast<std::size_t>(rows_)] = number;
        rowOffsets_[static_cast<std::size_t>(rows_)] = offset;
        ++rows_;
    }

    // Column i and row j count from 1, row 1 being the first one written: letter(3, 2) is index 1
    // * 20 + 2 = 22.
    char letter(int i, int j) const {
        return letters_[static_cast<std::size_t>((j - 1) * kGridCells + (i - 1))];
    }

    // The column is the row's leading blanks plus i: after two blanks, cell 1 stands at column 3.
    Location cellLocation(int i, int j) const {
        const auto r = static_cast<std::size_t>(j - 1);
        return {rowLines_[r], static_cast<int>(rowOffsets_[r]) + i};
    }

    // Air cells are not joined to each other, so outside air next to inside
    // air would be a gap in the construction that the calculation silently
    // ignores; and without both kinds of air nothing fixes the field.
    void checkAir() const {
        bool outside = false, inside = false;
        for (int j = 1; j <= kGridCells; ++j)
            for (int i = 1; i <= kGridCells; ++i) {
                outside |= letter(i, j) == 'o';
                inside |= letter(i, j) == 'i';
            }
        // With neither kind of air in the grid, the message names the outside air.
        if (!outside || !inside)
            throw DescriptionError({gridLine_, 1}, std::string("the grid holds no ") +
                                                       (outside ? "inside air ('i')" : "outside air ('o')") +
                                                       "; a detail lies between outside air and inside air");
        // Only the four cells sharing an edge count, so air meeting at a corner is accepted.
        // Starting from the inside cells is enough, since every forbidden pair contains exactly
        // one.
        constexpr int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
        for (int j = 1; j <= kGridCells; ++j)
            for (int i = 1; i <= kGridCells; ++i) {
                if (letter(i, j) != 'i') continue;
                for (int d = 0; d < 4; ++d) {
                    const int ni = i + di[d], nj = j + dj[d];
                    if (ni < 1 || ni > kGridCells || nj < 1 || nj > kGridCells || letter(ni, nj) != 'o')
                        continue;
                    // Reported at whichever of the two cells comes later.
                    const bool insideLater = j > nj || (j == nj && i > ni);
                    throw DescriptionError(insideLater ? cellLocation(i, j) : cellLocation(ni, nj),
                                           "outside air at column " + std::to_string(ni) + ", row " +
                                               std::to_string(nj) + " touches inside air at column " +
                                               std::to_string(i) + ", row " + std::to_string(j) +
                                               "; a construction must lie between them");
                }
            }
    }

    Detail detail() const {
        Detail d;
        d.form = Form::Grid;
        d.title = title_;
        d.titleWhere = titleWhere_;
        d.gridLetters = letters_;
        d.gridCell = *cell_.value;
        // The order is fixed: the paints below refer to outside air as index 0 and inside air as
        // index 1.
        d.environments.push_back(
            {"outside", *outside_.value, kOutsideSurfaceResistance, std::nullopt, 1, {outside_.line, 1}});
        d.environments.push_back(
            {"inside", *inside_.value, kInsideSurfaceResistance, std::nullopt, 2, {inside_.line, 1}});
        // The materials in the order of the library, each once.
        std::array<int, 128> materialOf{};
        // Maps a letter to its index in d.materials, with -1 for letters not used. The 128 entries
        // cover every byte that row() lets through.
        materialOf.fill(-1);
        for (const LibraryMaterial& m : MaterialLibrary()) {
            if (m.gridLetter == 0 || letters_.find(m.gridLetter) == std::string::npos) continue;
            materialOf[static_cast<std::size_t>(m.gridLetter)] = static_cast<int>(d.materials.size());
            d.materials.push_back(
                {std::string(m.name), m.conductivity, m.code, std::string(m.name), {gridLine_, 1}});
        }
        // The description gives the cell in metres and the rectangles are in mm: 0.05 becomes 50.
        const double h = *cell_.value * 1000.0;  // mm
        for (int j = 1; j <= kGridCells; ++j) {
            for (int i = 1; i <= kGridCells;) {
                const char c = letter(i, j);
                // A run of equal letters becomes one rectangle. With h = 50, 'oooo' at the start
                // of row 1 gives x 0 to 200 and y 0 to 50, and the next run starts at i = 5.
                int end = i;
                while (end < kGridCells && letter(end + 1, j) == c) ++end;
                Paint paint;
                if (c == 'o' || c == 'i') paint = {Paint::Kind::Environment, c == 'o' ? 0 : 1};
                else paint = {Paint::Kind::Material, materialOf[static_cast<std::size_t>(c)]};
                d.rects.push_back(
                    {paint, (i - 1) * h, (j - 1) * h, end * h, j * h, cellLocation(i, j), std::nullopt});
                i = end + 1;
            }
        }
        d.xmin = d.ymin = 0;
        d.xmax = d.ymax = kGridCells * h;
        d.window = {true, 0, 0, d.xmax, d.ymax, 0, false, {gridLine_, 1}};
        // The uniform step cuts the merged rectangles back into the cells of the grid: a run 200
        // mm long becomes four cells of 50 mm.
        d.mesh.given = true;
        d.mesh.uniform = h;
        d.mesh.where = {cell_.line, 1};
        char header[160];
        std::snprintf(header, sizeof header,
                      "outside %.1f C, inside %.1f C, cell %.3f m, R_se %.2f, R_si %.2f m2K/W",
                      *outside_.value, *inside_.value, *cell_.value, kOutsideSurfaceResistance,
                      kInsideSurfaceResistance);
        d.fieldHeader = header;
        return d;
    }

    std::string title_;
    Location titleWhere_;
    int titleLine_ = 0;
    Given outside_, inside_, cell_;
    int gridLine_ = 0;
    int rows_ = 0;
    std::array<int, kGridCells> rowLines_{};
    std::array<std::size_t, kGridCells> rowOffsets_{};
    std::string letters_;
};

}  // namespace

// 'title' is a key that GridKeyNamed knows too, but it does not count as a sign of the grid form.
bool IsGridFormKey(std::string_view key) {
    const std::optional<GridKey> named = GridKeyNamed(key);
    return named && *named != GridKey::Title;
}

std::unique_ptr<FormParser> MakeGridFormParser() { return std::make_unique<GridFormParser>(); }

}  // namespace heatsolver
