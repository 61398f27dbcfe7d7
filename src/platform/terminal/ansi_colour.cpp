#include "ansi_colour.h"

#include <array>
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

std::string sgrColour(std::uint32_t rgb, ColourDepth depth, bool background) {
    switch (depth) {
    case ColourDepth::TrueColour:
        return std::string(background ? "48;2;" : "38;2;") + std::to_string(red(rgb)) + ';' +
               std::to_string(green(rgb)) + ';' + std::to_string(blue(rgb));
    case ColourDepth::Indexed256:
        return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest256(rgb));
    case ColourDepth::Ansi16: break;
    }
    const int vga = nearestVga(rgb);
    const int base = background ? (vga < 8 ? 40 : 100) : (vga < 8 ? 30 : 90);
    return std::to_string(base + ansiFromVga(vga & 7));
}

}  // namespace

ColourDepth detectColourDepth(std::string_view colorterm, std::string_view termName) {
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::TrueColour;
    if (termName.find("256color") != std::string_view::npos ||
        termName.find("direct") != std::string_view::npos)
        return ColourDepth::Indexed256;
    return ColourDepth::Ansi16;
}

int nearest256(std::uint32_t rgb) { return nearestOf(rgb, 16, 255, xterm256); }

int nearestVga(std::uint32_t rgb) { return nearestOf(rgb, 0, 15, display::textRgb); }

std::string sgrForeground(std::uint32_t rgb, ColourDepth depth) { return sgrColour(rgb, depth, false); }
std::string sgrBackground(std::uint32_t rgb, ColourDepth depth) { return sgrColour(rgb, depth, true); }

}  // namespace term
