#include "ansi_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/display/text_colour.h"

namespace term {

namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
constexpr int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
constexpr int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

std::uint32_t xterm256(int index) {
    if (index >= 232) {
        const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return (level << 16) | (level << 8) | level;
    }
    const int i = index - 16;
    const auto r = static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i / 36)]);
    const auto g = static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i / 6 % 6)]);
    const auto b = static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(i % 6)]);
    return (r << 16) | (g << 8) | b;
}

// Weighted so that the eye's greater sensitivity to green decides ties
// between hues, which keeps VGA brown brown rather than olive or red.
long distance(std::uint32_t a, std::uint32_t b) {
    const long dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

template <class Candidates>
int nearestOf(std::uint32_t rgb, int first, int last, Candidates colourOf) {
    int best = first;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = first; i <= last; ++i) {
        const long d = distance(rgb, colourOf(i));
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// ANSI colour 0..15 of VGA colour 0..15.
int ansiOfVga(int vga) { return ansiFromVga(vga & 7) | (vga & 8); }

std::string ansiSgr(int ansi, bool background) {
    const int base = background ? (ansi < 8 ? 40 : 100) : (ansi < 8 ? 30 : 90);
    return std::to_string(base + (ansi & 7));
}

// The 16 ANSI colours as most terminals show them unless told otherwise
// (xterm's defaults; others differ little, and none shows 3 as brown).
constexpr std::array<std::uint32_t, 16> kTypicalAnsi = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

double linear(int component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The contrast ratio of two colours, 1 (none) to 21, from their relative
// luminance as the web's accessibility guidelines define it.
double contrast(std::uint32_t a, std::uint32_t b) {
    const auto luminance = [](std::uint32_t rgb) {
        return 0.2126 * linear(red(rgb)) + 0.7152 * linear(green(rgb)) + 0.0722 * linear(blue(rgb));
    };
    const double la = luminance(a) + 0.05, lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Text that is readable at all (4.5 is the guidelines' figure for body text,
// 3 for large text; the pages' bands are of the large kind).
constexpr double kReadable = 3.0;

std::string sgrColour(std::uint32_t rgb, ColourDepth depth, bool background) {
    switch (depth) {
    case ColourDepth::TrueColour:
        return std::string(background ? "48;2;" : "38;2;") + std::to_string(red(rgb)) + ';' +
               std::to_string(green(rgb)) + ';' + std::to_string(blue(rgb));
    case ColourDepth::Indexed256:
        return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest256(rgb));
    case ColourDepth::Ansi16:
    case ColourDepth::Vga16: break;
    }
    return ansiSgr(ansiOfVga(nearestVga(rgb)), background);
}

}  // namespace

ColourDepth detectColourDepth(std::string_view colorterm, std::string_view termName) {
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::TrueColour;
    if (termName == "linux") return ColourDepth::Vga16;
    if (termName.find("256color") != std::string_view::npos ||
        termName.find("direct") != std::string_view::npos)
        return ColourDepth::Indexed256;
    return ColourDepth::Ansi16;
}

int nearest256(std::uint32_t rgb) { return nearestOf(rgb, 16, 255, xterm256); }

int nearestVga(std::uint32_t rgb) { return nearestOf(rgb, 0, 15, display::textRgb); }

std::string sgrForeground(std::uint32_t rgb, ColourDepth depth) { return sgrColour(rgb, depth, false); }
std::string sgrBackground(std::uint32_t rgb, ColourDepth depth) { return sgrColour(rgb, depth, true); }

std::string sgrColours(std::uint32_t foreground, std::uint32_t background, ColourDepth depth) {
    if (depth != ColourDepth::Ansi16)
        return sgrColour(foreground, depth, false) + ';' + sgrColour(background, depth, true);
    const int fg = ansiOfVga(nearestVga(foreground));
    int bg = ansiOfVga(nearestVga(background));
    const double wanted = std::min(contrast(foreground, background), kReadable);
    const auto shown = [](int ansi) { return kTypicalAnsi[static_cast<std::size_t>(ansi)]; };
    if (contrast(shown(fg), shown(bg)) < wanted) {
        // The nearest of the eight backgrounds every such terminal has.
        long best = std::numeric_limits<long>::max();
        for (int candidate = 0; candidate < 8; ++candidate) {
            const long d = distance(shown(candidate), background);
            if (contrast(shown(fg), shown(candidate)) >= wanted && d < best) {
                best = d;
                bg = candidate;
            }
        }
    }
    return ansiSgr(fg, false) + ';' + ansiSgr(bg, true);
}

}  // namespace term
