// Reading descriptions in both forms: what is accepted, and for each fault
// the one message with its line and column, what is wrong and what would be
// right.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "heatsolver/core/description_writer.h"
#include "heatsolver/core/line_reader.h"
#include "heatsolver/core/materials.h"
#include "heatsolver/core/mesh.h"
#include "heatsolver/core/tokens.h"
#include "test_support.h"

namespace heatsolver::testing {
namespace {

const std::string kWall = R"(title Test wall
material brick clay-brick
environment outside -26 0.04
environment inside 20 0.13 0.25
rect outside -100 0 0 1000
rect brick 0 0 500 1000
rect inside 500 0 600 1000
point middle 250 500
)";

// A grid description whose 20 rows all read `row`.
std::string Grid(const std::string& row) {
    std::string s = "# a wall\ntitle Wall\noutside -26\ninside 20\ncell 0.05\ngrid\n";
    for (int j = 0; j < 20; ++j) s += row + "\n";
    return s;
}
const std::string kGrid = Grid("oBBBBBBBBBBBBBBBBBBi");

// The default grid with one row, counted from 1, replaced. Each row takes 21 bytes with its line
// feed, so row 3 starts 42 bytes after the first. The new text may be longer than the 20 bytes it
// replaces, as with a Cyrillic letter of two bytes.
std::string GridRow(int row, const std::string& text) {
    std::string s = kGrid;
    const std::size_t start = s.find("grid\n") + 5 + static_cast<std::size_t>(row - 1) * 21;
    s.replace(start, 20, text);
    return s;
}

TEST(RectangleForm, ReadsWhatItSays) {
    const Detail d = ReadDetailText(kWall);
    EXPECT_EQ(d.form, Form::Rectangles);
    EXPECT_EQ(d.title, "Test wall");
    ASSERT_EQ(d.materials.size(), 1u);
    EXPECT_EQ(d.materials[0].conductivity, 0.81);
    EXPECT_EQ(d.materials[0].code, 3);
    ASSERT_EQ(d.environments.size(), 2u);
    // The argument picks between the two resistances of an environment line: inside gives 0.13 and
    // 0.25. Outside gives only 0.04, which then serves for both.
    EXPECT_EQ(d.environments[1].resistanceFor(false), 0.13);
    EXPECT_EQ(d.environments[1].resistanceFor(true), 0.25);
    EXPECT_EQ(d.environments[0].resistanceFor(true), 0.04);
    EXPECT_EQ(d.xmin, -100);
    EXPECT_EQ(d.xmax, 600);
    EXPECT_FALSE(d.window.given);
    // With no window line the window spans the whole detail, so its right edge is the detail's
    // xmax.
    EXPECT_EQ(d.window.x2, 600);
}

// A byte-order mark, CR LF line ends, tabs, trailing comments and a plus
// sign are all what people's editors write.
TEST(RectangleForm, AcceptsWhatEditorsWrite) {
    std::string text = "\xef\xbb\xbf" + Replace(kWall, "-26 0.04", "+5\t0.04   # cold");
    std::string crlf;
    // Each line feed becomes CR LF after the other changes are made, so the added comment ends in
    // CR LF too. The title compared below would differ if a carriage return stayed on it.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Detail d = ReadDetailText(crlf);
    EXPECT_EQ(d.title, "Test wall");
    EXPECT_EQ(d.environments[0].temperature, 5.0);
}

TEST(RectangleForm, UsesLibraryMaterialsByNameAndKeepsOwnCodes) {
    // A library material needs no declaration: it joins the list when a rectangle first names it,
    // here after brick and before board. The board line also shows that a material may be declared
    // between rectangles.
    const Detail d = ReadDetailText(Replace(kWall, "rect brick 0 0 500 1000",
                                            "rect brick 0 0 250 1000\nrect mineral-wool 250 0 400 1000\n"
                                            "material board 0.2 code 42\nrect board 400 0 500 1000"));
    ASSERT_EQ(d.materials.size(), 3u);
    EXPECT_EQ(d.materials[1].name, "mineral-wool");
    EXPECT_EQ(d.materials[1].conductivity, 0.035);
    EXPECT_EQ(d.materials[2].code, 42);
}

// What is read reads the same again when written back, and does not depend
// on how the bytes arrive. Between them the texts use every key and every
// word within a line, so that a writer that leaves one out is caught.
TEST(Descriptions, ReadTheSameAfterWritingBackAndInAnyPieces) {
    std::vector<std::string> texts{
        kWall, kGrid,
        kWall +
            "rect inside 500 0 600 100 resistance 0.1 0.25\nboundary left 0 500 outside resistance 0.17\n"
            "flanking top 500 internal 400\nrequire frsi 0.75\n",
        kWall +
            "material board 0.2 code 42\nmaterial plaster lime-sand-plaster\nenvironment cellar 5 0.13 code "
            "7\n"
            "rect board 0 0 10 10\nrect plaster 10 0 20 10\nrect cellar 20 0 30 10\n"
            "boundary bottom adiabatic\nboundary top 0 250 cellar\nwindow 0 0 500 500 turn 90 mirror\n"
            "mesh 2 1.1 40\nflanking left 900\n"};
    for (const char* e : {"wall-corner", "floor-slab", "panel-joint", "corner-panel-joint", "iso10211-case1",
                          "iso10211-case2"})
        texts.push_back(ReadFile(SourceDir() / "examples" / e / "detail.txt"));
    for (const std::string& text : texts) {
        // Three things are checked for each text: the written form reads back as the same detail,
        // writing that again gives the same bytes, and the size of the pieces does not matter. The
        // second catches a writer whose output shifts from one round to the next even though the
        // details compare equal.
        const Detail read = ReadDetailText(text);
        const std::string written = WriteDescription(read);
        EXPECT_TRUE(SameDetail(ReadDetailText(written), read)) << written;
        EXPECT_EQ(WriteDescription(ReadDetailText(written)), written);
        // Pieces of one byte split every word and line end, pieces of seven split them at shifting
        // places, and 4096 takes a short text whole.
        for (std::size_t piece : {1u, 7u, 4096u}) {
            MemorySource source(text, piece);
            EXPECT_EQ(WriteDescription(ReadDetail(source)), written) << piece;
        }
    }
}

// Two details are the same only when every part is: any change of what a
// description says makes them differ, and only where it was said does not.
TEST(Descriptions, AreTheSameOnlyWhenEveryPartIs) {
    // The flanking and require lines are added so that the changes below have such entries to
    // alter; without the first, flanking[0] would not exist.
    const Detail base = ReadDetailText(kWall + "flanking top 500 internal 400\nrequire frsi 0.75\n");
    struct Change {
        const char* name;
        std::function<void(Detail&)> apply;
    };
    // Each entry alters one part of a copy of the base. The shift of a point by 1e-9 shows that
    // numbers are compared exactly, and the resets show that an optional value left out differs
    // from one given. A new field in Detail that SameDetail should compare needs an entry here.
    const Change changes[] = {
        {"a point dropped", [](Detail& d) { d.points.clear(); }},
        {"a point moved", [](Detail& d) { d.points[0].x += 1e-9; }},
        {"a material's code", [](Detail& d) { d.materials[0].code = 4; }},
        {"a material's conductivity", [](Detail& d) { d.materials[0].conductivity = 0.8; }},
        {"an environment's surface resistance",
         [](Detail& d) { d.environments[1].surfaceResistance.reset(); }},
        {"a rectangle's paint",
         [](Detail& d) {
             d.rects[1].paint = {Paint::Kind::Environment, 0};
         }},
        {"the window's turn", [](Detail& d) { d.window.turn = 90; }},
        {"the window mirrored", [](Detail& d) { d.window.mirror = true; }},
        {"the mesh's growth", [](Detail& d) { d.mesh.growth = 1.3; }},
        {"a flanking length", [](Detail& d) { d.flanking[0].internalLength.reset(); }},
        {"the required factor", [](Detail& d) { d.requiredFactor = 0.7; }},
        {"the title", [](Detail& d) { d.title += "!"; }},
    };
    for (const Change& c : changes) {
        Detail changed = base;
        c.apply(changed);
        EXPECT_FALSE(SameDetail(changed, base)) << c.name;
    }
    // Only the places where things were said are changed here, as happens when a description is
    // written back with its lines in another order.
    Detail moved = base;
    moved.titleWhere.line += 3;
    moved.points[0].where.column += 1;
    moved.flanking[0].where = {};
    EXPECT_TRUE(SameDetail(moved, base));
}

// The field file tells paints apart by code alone: a library code used
// twice, or one that an own material or an environment is given without
// asking, would draw no border between two paints.
TEST(MaterialLibrary, CodesAndGridLettersAreEachUsedOnce) {
    std::set<int> codes;
    std::set<char> letters;
    for (const LibraryMaterial& m : MaterialLibrary()) {
        EXPECT_TRUE(codes.insert(m.code).second) << m.name << " repeats code " << m.code;
        // A letter of zero means that the material has none in the grid form, and several may
        // share that, so only real letters go into the set.
        if (m.gridLetter) { EXPECT_TRUE(letters.insert(m.gridLetter).second) << m.name; }
    }
    // The codes a description's own materials and environments get unasked.
    std::string text = "title codes\n";
    // The same set of codes is carried on from the library loop, so a clash with a library code is
    // caught as well as one among the own materials and environments. Twenty environments are the
    // most a detail may have, which makes this the fullest case for them.
    for (int k = 0; k < 45; ++k) text += "material own" + std::to_string(k) + " 0.5\n";
    for (int k = 0; k < 20; ++k) text += "environment air" + std::to_string(k) + " 20 0.13\n";
    text += "rect own0 0 0 10 10\n";
    const Detail d = ReadDetailText(text);
    for (const Material& m : d.materials)
        EXPECT_TRUE(codes.insert(m.code).second) << m.name << " gets code " << m.code;
    for (const Environment& e : d.environments)
        EXPECT_TRUE(codes.insert(e.code).second) << e.name << " gets code " << e.code;
}

// One faulty description and the place where its message must point, with line and column counted
// from 1.
struct Fault {
    const char* name;
    std::string text;
    int line;
    int column;
    const char* says;  // the whole message, or a part of it when `whole` is false
    bool whole = false;
};

// `count` lines of `format`, each with its number (from 0) for %d.
std::string Repeated(const char* format, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        char line[80];
        // The format comes from the tables in this file and holds a single %d. A line must fit in
        // 79 characters, as snprintf cuts off the rest, line feed included.
        std::snprintf(line, sizeof line, format, k);
        text += line;
    }
    return text;
}

// Names the case in a failure, instead of a dump of the struct with its whole text.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

class Refused : public ::testing::TestWithParam<Fault> {};

// Read, and the mesh and the solution built, since some faults show only
// there; the first fault found is the one told.
TEST_P(Refused, WithOneMessageAtItsLineAndColumn) {
    const Fault& f = GetParam();
    try {
        // The 20000 is the limit on cells that the MeshTooFine case finds quoted in its message.
        // Only a DescriptionError is caught, so a fault that surfaces as any other exception fails
        // the test.
        Calculate(ReadDetailText(f.text), {{20000}, false});
        FAIL() << "accepted";
    } catch (const DescriptionError& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.where().line, f.line) << message;
        EXPECT_EQ(e.where().column, f.column) << message;
        // Exact comparison is kept for the cases marked whole; the others pin only the telling
        // part, so that the rest of their wording can change.
        if (f.whole) EXPECT_EQ(message, f.says);
        else EXPECT_NE(message.find(f.says), std::string::npos) << message;
        // What is wrong; what would be right: one line of printable ASCII.
        EXPECT_NE(message.find("; "), std::string::npos) << message;
        for (char c : message) EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << message;
    }
}

// The limits are on the cells to solve: a detail mostly of air may have as
// many cells as the mesh allows, one all of construction fewer, and the
// refusal says which mesh fits.
TEST(MeshLimits, CountTheCellsOfConstruction) {
    // The brick fills the whole 1000 mm square and its airs are given by boundary lines, so every
    // cell is construction: steps of 2 mm make 500 x 500 = 250000 cells. The mesh line is the
    // eighth, where the refusal must point.
    const std::string square =
        "title square\nmaterial brick clay-brick\nenvironment outside -26 0.04\nenvironment inside 20 0.13\n"
        "rect brick 0 0 1000 1000\nboundary top outside\nboundary bottom inside\nmesh 2 1 2\n";
    try {
        BuildMesh(ReadDetailText(square));
        FAIL() << "accepted";
    } catch (const DescriptionError& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.where().line, 8);
        EXPECT_NE(message.find("250000 cells of construction (500 x 500 cells), more than the 180000"),
                  std::string::npos)
            << message;
        // The message must offer a mesh line that can be typed in its place.
        EXPECT_NE(message.find("'mesh "), std::string::npos) << message;
    }
    // This mesh has more cells than the 180000 allowed for construction and is still accepted,
    // because its air cells do not count towards that limit.
    const Mesh corner = BuildMesh(ReadDetailText(
        ReadFile(SourceDir() / "examples" / "wall-corner" / "detail.txt") + "mesh 0.1 1.065\n"));
    EXPECT_EQ(corner.nx() * corner.ny(), 246016u);
}

INSTANTIATE_TEST_SUITE_P(
    RectangleForm, Refused,
    ::testing::Values(
        Fault{"UnknownKey", Replace(kWall, "rect brick", "rectt brick"), 6, 1,
              "unknown key 'rectt'; did you mean 'rect'?", true},
        Fault{"UnitWrittenOn", Replace(kWall, "-26 0.04", "-26C 0.04"), 3, 24,
              "'-26C' is not a number; write the number alone, in C: -26", true},
        Fault{"WordForANumber", Replace(kWall, "20 0.13", "warm 0.13"), 4, 20,
              "'warm' is not a number; give the air temperature as a number in C, for instance 20", true},
        Fault{"Overflow", Replace(kWall, "0.04", "1e999"), 3, 25,
              "1e999 is out of range; the surface resistance lies from 0 to 10 m2K/W", true},
        Fault{"TooWarm", Replace(kWall, "20 0.13", "150 0.13"), 4, 20, "150 lies outside -99 to 99 C"},
        Fault{"DecimalComma", Replace(kWall, "0.13", "0,13"), 4, 24, "a decimal comma; write a point: 0.13"},
        Fault{"CyrillicB", Replace(kWall, "material brick", "material \xd0\x92rick"), 2, 10,
              "U+0412 CYRILLIC CAPITAL LETTER VE where a letter or number belongs; type the Latin B", true},
        Fault{"MinusSign",
              Replace(kWall, "-100 0 0",
                      "\xe2\x88\x92"
                      "100 0 0"),
              5, 14, "U+2212 MINUS SIGN where a letter or number belongs; type the ASCII -", true},
        Fault{"NoBreakSpace", Replace(kWall, "point middle", "point\xc2\xa0middle"), 8, 6,
              "U+00A0 NO-BREAK SPACE where a letter or number belongs; type a plain blank", true},
        Fault{"NotUtf8",
              Replace(kWall, "brick 0 0",
                      "br\xff"
                      "ck 0 0"),
              6, 8, "byte \\xff is not UTF-8 text"},
        Fault{"EscapeInTitle", Replace(kWall, "Test wall", "Test\x1b[31mwall"), 1, 11,
              "control character \\x1b in the title, which the field file holds in ASCII; remove it", true},
        Fault{"AccentInTitle", Replace(kWall, "Test wall", "Test w\xc3\xa4ll"), 1, 13, "U+00E4 in the title"},
        Fault{"LongTitle", Replace(kWall, "Test wall", std::string(81, 'x')), 1, 87, "longer than 80"},
        Fault{"LongLine", kWall + "# " + std::string(5000, 'x') + "\n", 9, 4097, "longer than 4096 bytes"},
        Fault{"NoTitle", Replace(kWall, "title Test wall\n", ""), 8, 1, "the description has no title"},
        Fault{"UnknownPaint", Replace(kWall, "rect brick", "rect brik"), 6, 6, "did you mean 'brick'?"},
        Fault{"CornersSwapped", Replace(kWall, "rect brick 0 0 500", "rect brick 500 0 0"), 6, 18,
              "x2 (0) must be greater than x1 (500)"},
        Fault{"DeclaredTwice",
              Replace(kWall, "environment outside", "material inside 1\nenvironment outside"), 5, 13,
              "'inside' is declared twice (first on line 3)"},
        Fault{"WindowOutside", kWall + "window -200 0 600 1000\n", 9, 1,
              "the window reaches outside the detail"},
        Fault{"PointOutside", Replace(kWall, "250 500", "250 1500"), 8, 7, "lies outside the detail"},
        Fault{"GridKey", kWall + "cell 0.05\n", 9, 1, "belongs to the 20 x 20 grid form"},
        Fault{"UnknownEnvironment", kWall + "boundary top insde\n", 9, 14, "did you mean 'inside'?"},
        Fault{"NotAnEdge", kWall + "boundary middle inside\n", 9, 10, "'middle' is not an edge"},
        Fault{"StretchPastTheEdge", kWall + "boundary top 0 900 inside\n", 9, 1, "runs off the top edge"},
        Fault{"OneWordTooMany", Replace(kWall, "250 500", "250 500 7"), 8, 22,
              "'7' is one word too many; write point NAME X Y (in mm)", true},
        Fault{"MissingWord", Replace(kWall, "250 500", "250"), 8, 18, "'point' needs Y here"},
        Fault{"BadTurn", kWall + "window 0 0 100 100 turn 45\n", 9, 25,
              "45 is no turn of the window; it turns by 90, 180 or 270 degrees"},
        Fault{"FractionalCode", Replace(kWall, "clay-brick", "clay-brick code 7.5"), 2, 32,
              "not a whole number"},
        Fault{"Unpainted", Replace(kWall, "rect inside 500 0 600 1000", "rect inside 500 0 600 900"), 7, 1,
              "the area x 500 to 600, y 900 to 1000 mm is painted by no rectangle"},
        Fault{"AirGap",
              Replace(kWall, "rect outside -100 0 0 1000", "rect outside -100 0 600 1000") +
                  "rect outside 0 900 500 1000\n",
              9, 1, "the air of outside and of inside touch along x 500 mm, a gap in the construction"},
        Fault{"NoEnvironmentReached",
              "title x\nmaterial a 1\nenvironment e 0 0.1\nenvironment f 20 0.1\nrect a 0 0 10 10\n", 5, 1,
              "is joined to no environment"},
        Fault{"FlankingWithoutElement", kWall + "flanking left 100\n", 9, 1,
              "the left edge crosses outside, no construction"},
        Fault{"MeshTooFine", kWall + "mesh 0.01 1\n", 9, 1, "the mesh would have more than 20000 cells"},
        Fault{"TwentyOneEnvironments", kWall + Repeated("environment room%d 20 0.13\n", 19), 27, 1,
              "more than 20 environments; a detail has at most 20"},
        Fault{"OwnMaterialCodeTooWide", kWall + Repeated("material m%d 0.5\n", 901), 909, 10,
              "material m900 would get the code 1000, wider than the field file's three columns"}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    GridForm, Refused,
    ::testing::Values(
        Fault{"UnknownKey", Replace(kGrid, "cell", "size"), 5, 1, "unknown key 'size'"},
        Fault{"GivenTwice", Replace(kGrid, "inside 20", "outside 1"), 4, 1,
              "'outside' is given twice (first on line 3); give it once", true},
        Fault{"NotANumber", Replace(kGrid, "inside 20", "inside warm"), 4, 8,
              "'warm' is not a number; give the inside air temperature as a number in C, for instance 20",
              true},
        Fault{"NoValue", Replace(kGrid, "inside 20", "inside"), 4, 8,
              "the inside air temperature is missing"},
        Fault{"Plus", Replace(kGrid, "inside 20", "inside +150"), 4, 8, "+150 lies outside -99 to 99 C"},
        Fault{"ZeroCell", Replace(kGrid, "cell 0.05", "cell 0"), 5, 6, "0 lies outside 0.001 to 1 m"},
        Fault{"NonAsciiTitle", Replace(kGrid, "Wall", "Wall \xd0\x9f"), 2, 12,
              "U+041F CYRILLIC CAPITAL LETTER PE in the title"},
        Fault{"MissingCell", Replace(kGrid, "cell 0.05\n", ""), 26, 1, "the description has no cell size"},
        Fault{"MissingGrid", kGrid.substr(0, kGrid.find("grid")), 6, 1, "the description has no grid"},
        Fault{"ShortGrid", kGrid.substr(0, kGrid.size() - 21), 26, 1, "the grid has 19 rows, not 20"},
        Fault{"ShortRow", GridRow(3, "oBBBBBBBBBBBBBBBBBi "), 9, 1, "grid row 3 has 19 cells, not 20"},
        Fault{"UnknownLetter", GridRow(2, "oBBBBBBBBBXBBBBBBBBi"), 8, 11,
              "'X' in grid row 2, column 11 is not a material"},
        Fault{"CyrillicLetter",
              GridRow(2,
                      "oBBBBBBBB\xd0\x92"
                      "BBBBBBBBBi"),
              8, 10, "U+0412 CYRILLIC CAPITAL LETTER VE where a material letter belongs; type the Latin B",
              true},
        Fault{"AirGap", GridRow(20, "oiBBBBBBBBBBBBBBBBBi"), 26, 2,
              "outside air at column 1, row 20 touches inside air at column 2, row 20"},
        Fault{"NoInsideAir", Grid("oBBBBBBBBBBBBBBBBBBB"), 6, 1, "the grid holds no inside air ('i')"},
        Fault{"RectangleKey", kGrid + "rect brick 0 0 1 1\n", 27, 1, "belongs to the rectangle form"}),
    [](const auto& test) { return std::string(test.param.name); });

// A line that never ends (/dev/zero, a FIFO) is refused at the limit
// without being kept whole.
TEST(LineReader, RefusesALineThatNeverEndsAtItsLimit) {
    // A megabyte with no line feed stands in for the endless line. It arrives 1000 bytes at a
    // time, so the limit of 4096 is passed within the fifth piece, and the column told is the
    // first byte beyond it.
    const std::string endless(1 << 20, 'x');
    MemorySource source(endless, 1000);
    LineReader reader(source);
    try {
        // The refusal has to come from this single call, as there is no line end at which a first
        // line could be returned.
        reader.next();
        FAIL() << "accepted";
    } catch (const DescriptionError& e) {
        EXPECT_EQ(e.where().line, 1);
        EXPECT_EQ(e.where().column, 4097);
    }
}

TEST(Characters, AreNamedAndSpeltOut) {
    EXPECT_EQ(DescribeCodePoint(0x0412), "U+0412 CYRILLIC CAPITAL LETTER VE");
    EXPECT_EQ(DescribeCodePoint(0x044F), "U+044F CYRILLIC SMALL LETTER YA");
    // A character outside the named ones is still told by its number alone.
    EXPECT_EQ(DescribeCodePoint(0x4E2D), "U+4E2D");
    EXPECT_EQ(AsciiLookAlike(0x0421), 'C');
    // Zero means that no ASCII character looks like this one, so a caller must test for it before
    // suggesting a letter.
    EXPECT_EQ(AsciiLookAlike(0x0436), 0);
    // Printable works byte by byte: the escape byte and both bytes of the Cyrillic letter are each
    // spelt as \x and two digits, while the plain ASCII between them stays.
    EXPECT_EQ(Printable("a\x1b[1m\xd0\x92"), "a\\x1b[1m\\xd0\\x92");
}

}  // namespace
}  // namespace heatsolver::testing
