#include "web_presenter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "page_bridge.h"
#include "page_keys.h"
#include "platform/display/blink.h"
#include "platform/display/cursor.h"
#include "platform/display/field_probe.h"
#include "platform/display/text_colour.h"
#include "platform/io/line_editor.h"
#include "platform/screen/plot_record.h"
#include "platform/screen/screen_text.h"
#include "platform/screen/vga_screen.h"

namespace {

// 0x00RRGGBB pixels as the RGBA bytes of a canvas image, fully opaque.
void toRgba(std::span<const std::uint32_t> in, std::vector<std::uint8_t>& out) {
    out.resize(in.size() * 4);
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[4 * i] = static_cast<std::uint8_t>(in[i] >> 16);
        out[4 * i + 1] = static_cast<std::uint8_t>(in[i] >> 8);
        out[4 * i + 2] = static_cast<std::uint8_t>(in[i]);
        out[4 * i + 3] = 0xFF;
    }
}

// The screen's text for the page: the lines a person reads off the screen,
// and beside each the colour of each of its characters (one cell each).
void textOf(const vga::VirtualScreen& screen, std::string& lines, std::string& colours) {
    static constexpr char kHex[] = "0123456789abcdef";
    lines.clear();
    colours.clear();
    const std::vector<std::string> shown = shownLines(screen);
    for (std::size_t r = 0; r < shown.size(); ++r) {
        if (r > 0) {
            lines += '\n';
            colours += '\n';
        }
        lines += shown[r];
        const auto characters = static_cast<std::size_t>(
            std::count_if(shown[r].begin(), shown[r].end(), [](char c) { return (c & 0xC0) != 0x80; }));
        const auto cells = screen.row(static_cast<int>(r));
        for (std::size_t c = 0; c < characters && c < cells.size(); ++c)
            colours += kHex[cells[c].attr & 0x0F];
    }
}

class WebPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        // Before the screen's text, which the page sums up from the record.
        const vga::PlotRecord* plot = screen.mode() == vga::Mode::Graphics ? ShownPlotRecord() : nullptr;
        if (plot != shownPlot_) {
            web::showPlot(plot);
            shownPlot_ = plot;
        }
        drawIfNeeded(screen, display::blinkVisible(web::nowMs()));
        web::waitBegins(line.kind() == LineKind::Pause);
        for (;;) {
            for (web::Key key = web::nextKey(); key.kind != web::Key::None; key = web::nextKey())
                for (const LineKey& lineKey : web::lineKeys(key))
                    if (const std::optional<LineEnd> end = line.press(lineKey)) return *end;
            // The page asked for a reading: the pointer moved, an arrow key
            // moved the probe's cross.
            if (const std::optional<std::pair<double, double>> at = web::nextProbe())
                web::showReading(plot ? display::probeField(*plot, at->first, at->second) : std::nullopt);
            if (web::runCancelled()) return LineEnd::Interrupted;
            const std::uint64_t now = web::nowMs();
            drawIfNeeded(screen, display::blinkVisible(now));
            // Only the text page changes by itself (the cursor, blinking
            // colours): the plot sleeps until a key comes.
            web::waitForKey(blinks(screen) ? display::msUntilBlinkChange(now) : -1);
        }
    }

    // The last screen stays on the canvas, as it stands, without a cursor.
    void finish(const vga::VirtualScreen& screen, int) override {
        if (shownPlot_) web::showPlot(nullptr);
        shownPlot_ = nullptr;
        draw(screen, true, false);
    }

private:
    static bool blinks(const vga::VirtualScreen& screen) { return screen.mode() == vga::Mode::Text; }

    void drawIfNeeded(const vga::VirtualScreen& screen, bool blink) {
        if (drawnVersion_ == screen.version() && (!blinks(screen) || drawnBlink_ == blink)) return;
        draw(screen, blink, true);
    }

    void draw(const vga::VirtualScreen& screen, bool blink, bool withCursor) {
        // Mode 18 has no blink: its frame is always the visible phase.
        blink = blink || !blinks(screen);
        const int w = screen.renderWidth(), h = screen.renderHeight();
        pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        screen.render(pixels_, blink);
        indices_.resize(static_cast<std::size_t>(w / 2) * static_cast<std::size_t>(h));
        screen.renderPackedIndices(indices_, blink);
        const std::array<vga::Rgb, 16>& colours = screen.shownPalette();
        for (std::size_t i = 0; i < colours.size(); ++i) {
            palette_[3 * i] = vga::to8bit(colours[i].r);
            palette_[3 * i + 1] = vga::to8bit(colours[i].g);
            palette_[3 * i + 2] = vga::to8bit(colours[i].b);
        }
        // The VGA text cursor, as the window draws it; mode 18 has none.
        int cursorRow = -1, cursorColumn = -1;
        if (const std::optional<display::CursorCell> cursor = display::textCursor(screen);
            withCursor && cursor) {
            cursorRow = cursor->row;
            cursorColumn = cursor->column;
            if (blink) {
                const vga::Cell& cell = screen.row(cursorRow)[static_cast<std::size_t>(cursorColumn)];
                display::drawCursor(pixels_, w, h, cursorRow, cursorColumn, display::textRgb(cell.attr));
            }
        }
        toRgba(pixels_, shown_);
        web::showFrame(shown_, indices_, palette_, w, h, blink, cursorRow, cursorColumn);
        // The text changes with the screen, never with the blink.
        if (textVersion_ != screen.version()) {
            textOf(screen, lines_, lineColours_);
            web::showText(lines_, lineColours_, screen.mode() == vga::Mode::Graphics, screen.cursorRow(),
                          screen.cursorColumn());
            textVersion_ = screen.version();
        }
        drawnVersion_ = screen.version();
        drawnBlink_ = blink;
    }

    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint8_t> shown_, indices_;
    std::array<std::uint8_t, 48> palette_{};
    std::string lines_, lineColours_;
    std::uint64_t drawnVersion_ = 0, textVersion_ = 0;
    bool drawnBlink_ = true;
    const vga::PlotRecord* shownPlot_ = nullptr;  // as the page was last told
};

}  // namespace

std::unique_ptr<Presenter> makeWebPresenter() { return std::make_unique<WebPresenter>(); }
