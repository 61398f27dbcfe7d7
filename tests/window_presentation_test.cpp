/*
 * Checks the arithmetic that leads from a drawable's size to the picture, the bar beside it and
 * the texture that fills it, then back from a point to a picture pixel. Most tests walk a table of
 * sizes and expected results with EXPECT, so one failing row does not hide the rest. The pixel
 * tests paint into plain vectors, prefilled with a marker value where a stray write has to show.
 * The tests hand over numbers, strings and buffers, and open no window themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "platform/window/notice.h"
#include "platform/window/presentation.h"
#include "platform/window/video_driver.h"

namespace window {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to stay in
// namespace window. A rectangle prints size first, as in 1280x960+320+60, while the tables below
// write it as {x, y, w, h}.
void PrintTo(const Rect& r, std::ostream* os) { *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y; }
void PrintTo(const Upscale& u, std::ostream* os) {
    *os << u.factorX << "x" << u.factorY << " into " << u.texW << "x" << u.texH
        << (u.filtered ? " filtered" : "");
}
void PrintTo(const Pixel& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace window

namespace {

using window::Rect;

// An expected value of {} is the empty rectangle, the answer when either side of the output is
// zero or negative.
struct AreaCase {
    int outW, outH;
    Rect expected;
};

// The odd remainders pin the rounding: at 1279x959 the offsets are 639 / 2 = 319 and 479 / 2 =
// 239. Below 640x480 the shorter fit decides: 300x400 gives a height of 300 * 3 / 4 = 225 and y =
// 175 / 2 = 87, while 500x200 gives a width of 200 * 4 / 3 = 266 and x = 234 / 2 = 117.
TEST(WindowPictureArea, WholeMultiplesCentredWithBarsElseLargestFourByThree) {
    const AreaCase cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1280, 1024, {0, 32, 1280, 960}},    // bars top and bottom
        {1920, 1080, {320, 60, 1280, 960}},  // bars on all sides: scale 2, not 2.25
        {1279, 959, {319, 239, 640, 480}},   // just short of scale 2 stays at 1
        {2560, 1440, {320, 0, 1920, 1440}},
        {600, 450, {0, 0, 600, 450}},  // smaller than the screen: fitted
        {300, 400, {0, 87, 300, 225}},
        {500, 200, {117, 0, 266, 200}},
        {1, 1, {0, 0, 1, 1}},
        {0, 480, {}},
        {640, -1, {}},
    };
    for (const AreaCase& c : cases)
        EXPECT_EQ(window::pictureArea(c.outW, c.outH), c.expected) << c.outW << "x" << c.outH;
}

// An exact fit counts: with no frame, a usable width of 1280 gives scale 2 and 1279 drops to 1.
// The result never falls below 1 here, even for a usable area of 0x0, so a caller can size a
// window from it directly.
TEST(WindowFittingScale, LargestAtWhichWindowAndFrameFitTheUsableArea) {
    struct Case {
        int usableW, usableH;
        window::Decoration frame;
        int expected;
    };
    const Case cases[] = {
        // Before the frame is known: room for a title bar and panels.
        {1280, 1024, window::kDecorationGuess, 1},  // 960 + title bar runs off a 1024 screen
        {1920, 1080, window::kDecorationGuess, 2},
        {1920, 1040, window::kDecorationGuess, 2},  // below a 40-pixel panel
        {3840, 2160, window::kDecorationGuess, 4},
        {800, 600, window::kDecorationGuess, 1},
        {0, 0, window::kDecorationGuess, 1},  // nothing known: still a window
        // The real frame, once the window manager has put it on.
        {1280, 1024, {0, 0}, 2},  // no window manager
        {1282, 1024, {2, 30}, 2},
        {1280, 990, {2, 31}, 1},  // one pixel too tall
        {1280, 1024, {2, 65}, 1},
        {1279, 1024, {0, 0}, 1},  // one pixel too narrow
    };
    for (const Case& c : cases)
        EXPECT_EQ(window::fittingScale(c.usableW, c.usableH, c.frame), c.expected)
            << c.usableW << "x" << c.usableH << " with a frame of " << c.frame.w << "x" << c.frame.h;
}

// The factors say how often each pixel is repeated before the renderer stretches the texture over
// the area. For 640x400 into 1280x960 the ratios are 2 and 2.4, so the texture becomes 1280x800
// and filtering covers only the last step from 800 to 960 rows. When both ratios are whole, as
// with 5 and 6 for 3200x2400, the factors stay 1 and the texture keeps the frame's own size.
TEST(WindowUpscale, FrameIsReplicatedByTheRendererTextPageSharplyStretched) {
    struct Case {
        int w, h;
        Rect area;
        window::Upscale expected;
    };
    const Case cases[] = {
        // Mode 18 at whole scales: no filtering at all.
        {640, 480, {0, 0, 640, 480}, {1, 1, 640, 480, false}},
        {640, 480, {0, 0, 1920, 1440}, {1, 1, 640, 480, false}},
        // Text page: whole factors first, only the rest filtered.
        {640, 400, {0, 0, 640, 480}, {1, 1, 640, 400, true}},
        {640, 400, {0, 0, 1280, 960}, {2, 2, 1280, 800, true}},
        {640, 400, {0, 0, 1920, 1440}, {3, 3, 1920, 1200, true}},
        {640, 400, {0, 0, 3200, 2400}, {1, 1, 640, 400, false}},  // 5x is 6x tall: whole again
        // A window smaller than the screen: scaled down, filtered.
        {640, 480, {0, 0, 320, 240}, {1, 1, 640, 480, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window::upscaleFor(c.w, c.h, c.area), c.expected)
            << c.w << "x" << c.h << " to " << c.area.w;
}

TEST(WindowReplicate, EachPixelBecomesABlockAndRowPaddingIsLeftAlone) {
    const std::vector<std::uint32_t> in = {1, 2, 3, 4, 5, 6};  // 3 x 2
    // The pitch counts pixels, not bytes, and may exceed the width written.
    const int pitch = 7;                                       // 6 pixels used, 1 of padding
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * 6, 0xDEAD);
    window::replicate(in, 3, 2, {0, 0, 3, 2}, 2, 3, out.data(), pitch);
    const std::vector<std::uint32_t> rowA = {1, 1, 2, 2, 3, 3, 0xDEAD};
    const std::vector<std::uint32_t> rowB = {4, 4, 5, 5, 6, 6, 0xDEAD};
    for (int y = 0; y < 6; ++y) {
        const std::vector<std::uint32_t> row(out.begin() + y * pitch, out.begin() + (y + 1) * pitch);
        // A vertical factor of 3 makes output rows 0 to 2 from the first input row and rows 3 to 5
        // from the second.
        EXPECT_EQ(row, y < 3 ? rowA : rowB) << "row " << y;
    }
}

TEST(WindowReplicate, APartGoesWhereTheCallerPointsAndNothingElseIsWritten) {
    // 4 x 3 picture; the part is the 2 x 2 block at (1, 1), doubled.
    const std::vector<std::uint32_t> in = {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0};
    const int pitch = 8;
    // The marker 9 does not occur in the input, so any stray write changes the buffer.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * 6, 9);
    // The output pointer is where the part's own corner goes, not the picture's. The caller does
    // the scaling: (1, 1) doubled is (2, 2), hence two rows and two pixels.
    window::replicate(in, 4, 3, {1, 1, 2, 2}, 2, 2, out.data() + 2 * pitch + 2, pitch);
    const std::vector<std::uint32_t> expected = {
        9, 9, 9, 9, 9, 9, 9, 9,  //
        9, 9, 9, 9, 9, 9, 9, 9,  //
        9, 9, 1, 1, 2, 2, 9, 9,  //
        9, 9, 1, 1, 2, 2, 9, 9,  //
        9, 9, 3, 3, 4, 4, 9, 9,  //
        9, 9, 3, 3, 4, 4, 9, 9,  //
    };
    EXPECT_EQ(out, expected);

    // Parts reaching outside the picture, and too small an input, copy nothing.
    const window::Rect outside[] = {{3, 0, 2, 1}, {0, 2, 1, 2}, {-1, 0, 1, 1}, {0, 0, 0, 1}};
    for (const window::Rect& part : outside) window::replicate(in, 4, 3, part, 2, 2, out.data(), pitch);
    // The picture needs 4 * 3 = 12 pixels. With 11 the call is refused as a whole, although the
    // one pixel asked for is present.
    window::replicate(std::span(in).first(11), 4, 3, {0, 0, 1, 1}, 2, 2, out.data(), pitch);
    EXPECT_EQ(out, expected);
}

}  // namespace

namespace {

// A glyph whose every row is its byte: which glyph a cell got shows in it.
std::span<const std::uint8_t, 16> byteGlyph(std::uint8_t byte) {
    // Built once on first use and kept static, because the returned span only points at the rows
    // and must stay valid after the call. With 256 entries every byte value is a valid index.
    static std::array<std::array<std::uint8_t, 16>, 256> glyphs = [] {
        std::array<std::array<std::uint8_t, 16>, 256> all{};
        for (std::size_t b = 0; b < all.size(); ++b) all[b].fill(static_cast<std::uint8_t>(b));
        return all;
    }();
    return glyphs[byte];
}

// Two characters of 8 x 16 pixels plus a margin on each side give the size. The chosen bytes light
// only the outermost columns, so a mirrored glyph or one shifted by a pixel fails.
TEST(WindowNotice, TextInTheFontWithAMarginInItsOwnColours) {
    const window::NoticePicture notice = window::paintNotice("\x80\x01", byteGlyph);
    ASSERT_EQ(notice.w, 2 * 8 + 2 * window::kNoticeMargin);
    ASSERT_EQ(notice.h, 16 + 2 * window::kNoticeMargin);
    ASSERT_EQ(notice.pixels.size(), static_cast<std::size_t>(notice.w * notice.h));
    const auto at = [&](int x, int y) { return notice.pixels[static_cast<std::size_t>(y * notice.w + x)]; };
    const int m = window::kNoticeMargin;
    EXPECT_EQ(at(0, 0), window::kNoticeGround);
    EXPECT_EQ(at(m, m), window::kNoticeText);  // 0x80: the leftmost bit only
    EXPECT_EQ(at(m + 1, m + 15), window::kNoticeGround);
    EXPECT_EQ(at(m + 8 + 7, m), window::kNoticeText);  // 0x01: the rightmost bit only
    EXPECT_EQ(at(m + 8 + 6, m), window::kNoticeGround);
    // The column of the second glyph that is lit in all 16 rows, one row further down: the glyph
    // must stop there.
    EXPECT_EQ(at(m + 15, m + 16), window::kNoticeGround);  // the margin below
}

// The notice is enlarged by the picture's whole scale, at least 1, and starts at the picture's
// left edge. At 1920x1080 the picture ends at 1020, the bar is 60 high and the notice 48, so y =
// 1020 + (60 - 48) / 2 = 1026. With a bar of only 10 rows it sits on the picture's lower edge
// instead: 490 - 24 = 466. Too wide a notice loses width but keeps its height.
TEST(WindowNotice, InTheBarBelowThePictureWhenItFitsElseOverItsLowerLeftCorner) {
    struct Case {
        const char* what;
        int outW, outH;
        Rect area;
        Rect expected;
    };
    // clang-format off
    const Case cases[] = {
        {"full screen 1920x1080 at scale 2: the bar below", 1920, 1080, {320, 60, 1280, 960}, {320, 1026, 200, 48}},
        {"a window just the picture's size: over the picture", 1280, 960, {0, 0, 1280, 960}, {0, 912, 200, 48}},
        {"scale 1 with a narrow bar: over the picture", 640, 500, {0, 10, 640, 480}, {0, 466, 100, 24}},
        {"smaller than the screen: scale 1, inside", 320, 240, {0, 0, 320, 240}, {0, 216, 100, 24}},
        {"text wider than the drawable: narrowed", 60, 240, {0, 97, 60, 45}, {0, 179, 60, 24}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(window::noticePlace(c.outW, c.outH, c.area, 100, 24), c.expected) << c.what;
    EXPECT_EQ(window::noticePlace(0, 0, {}, 100, 24), Rect{});
}

// Names are matched exactly, including case: "x11" is accepted and "X11" is not.
TEST(WindowVideoDriver, OnlyDriversThatShowAWindowToAPerson) {
    for (const char* driver : {"x11", "wayland", "kmsdrm"})
        EXPECT_TRUE(window::showsWindowsToPeople(driver)) << driver;
    for (const char* driver : {"offscreen", "dummy", "evdev", "", "X11"})
        EXPECT_FALSE(window::showsWindowsToPeople(driver)) << driver;
}

// The first flag stands for x11 and the second for wayland. With both set, x11 comes first in the
// comma-separated list.
TEST(WindowVideoDriver, TriesOnlyTheServersTheEnvironmentNames) {
    EXPECT_EQ(window::driversToTry(true, false), "x11");
    EXPECT_EQ(window::driversToTry(false, true), "wayland");
    EXPECT_EQ(window::driversToTry(true, true), "x11,wayland");
    EXPECT_EQ(window::driversToTry(false, false), "");
}

}  // namespace

namespace {

// The bar's 24 rows are set aside first, and the picture is placed in what remains. At 1920x1080
// that is 1056 rows, so scale 2 starts at (1056 - 960) / 2 = 48; the bar then takes everything
// below 1008, across the full width. At 1280x960 only 936 rows remain, which forces scale 1. An
// output no taller than the bar gives all its rows to the picture and has no bar.
TEST(WindowLayout, ThePictureAboveABarOfItsOwnThatTheScaleDoesNotPayFor) {
    struct Case {
        const char* what;
        int outW, outH;
        Rect picture, bar;
    };
    // clang-format off
    const Case cases[] = {
        {"the window as made at scale 1",  640, 504,  {0, 0, 640, 480},     {0, 480, 640, 24}},
        {"the window as made at scale 2",  1280, 984, {0, 0, 1280, 960},    {0, 960, 1280, 24}},
        {"full screen 1920x1080",          1920, 1080, {320, 48, 1280, 960}, {0, 1008, 1920, 72}},
        {"no room for the bar at scale 2", 1280, 960, {320, 228, 640, 480}, {0, 708, 1280, 252}},
        {"no taller than the bar",         640, 24,   {304, 0, 32, 24},     {}},
        {"nothing",                        0, 0,      {},                   {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const window::WindowLayout layout = window::windowLayout(c.outW, c.outH);
        EXPECT_EQ(layout.picture, c.picture) << c.what;
        EXPECT_EQ(layout.bar, c.bar) << c.what;
    }
    // A window made with the program's own width and height must lay out at just that scale, with
    // no side bars and a bar that does not grow with the scale.
    for (int scale : {1, 2, 3}) {
        const window::WindowLayout layout =
            window::windowLayout(window::windowWidth(scale), window::windowHeight(scale));
        EXPECT_EQ(layout.picture, (Rect{0, 0, 640 * scale, 480 * scale})) << "scale " << scale;
        EXPECT_EQ(layout.bar.h, window::kBarHeight) << "scale " << scale;
    }
}

// The point is taken relative to the area, scaled and rounded down: on the stretched text page,
// 479.5 * 400 / 480 = 399.58 gives row 399. The point at -0.5 must be rejected before rounding,
// since truncation would turn it into column 0. An empty area yields no pixel.
TEST(WindowPicturePixel, ThePixelUnderAPointOrNoneOffThePicture) {
    const struct {
        Rect area;
        int w, h;
        double x, y;
        std::optional<window::Pixel> expected;
    } cases[] = {
        {{0, 0, 640, 480}, 640, 480, 50.5, 50.5, window::Pixel{50, 50}},
        {{0, 0, 1280, 960}, 640, 480, 101.5, 100.5, window::Pixel{50, 50}},
        {{320, 48, 1280, 960}, 640, 480, 320.5, 48.5, window::Pixel{0, 0}},
        {{320, 48, 1280, 960}, 640, 480, 1599.5, 1007.5, window::Pixel{639, 479}},
        {{0, 0, 640, 480}, 640, 400, 10, 479.5, window::Pixel{10, 399}},  // the text page, stretched
        {{320, 48, 1280, 960}, 640, 480, 319.5, 500, std::nullopt},
        {{320, 48, 1280, 960}, 640, 480, 800, 1008.5, std::nullopt},  // in the bar
        {{0, 0, 640, 480}, 640, 480, -0.5, 10, std::nullopt},
        {{}, 640, 480, 10, 10, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window::picturePixelAt(c.area, c.w, c.h, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

}  // namespace
