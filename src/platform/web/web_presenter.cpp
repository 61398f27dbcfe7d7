#include "web_presenter.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "page_bridge.h"
#include "page_keys.h"
#include "platform/display/blink.h"
#include "platform/display/cursor.h"
#include "platform/display/text_colour.h"
#include "platform/io/line_editor.h"
#include "platform/screen/vga_screen.h"

namespace {

// How long a wait sleeps between looks at the key queue: short enough that
// typing feels immediate, long enough to leave the page idle.
constexpr int kKeyPollMs = 15;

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

class WebPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        drawIfNeeded(screen, display::blinkVisible(web::nowMs()));
        web::waitBegins();
        for (;;) {
            for (web::Key key = web::nextKey(); key.kind != web::Key::None; key = web::nextKey())
                for (const LineKey& lineKey : web::lineKeys(key))
                    if (const std::optional<LineEnd> end = line.press(lineKey)) return *end;
            if (web::runCancelled()) return LineEnd::Interrupted;
            const std::uint64_t now = web::nowMs();
            drawIfNeeded(screen, display::blinkVisible(now));
            emscripten_sleep(static_cast<unsigned>(std::min(kKeyPollMs, display::msUntilBlinkChange(now))));
        }
    }

    // The last screen stays on the canvas, as it stands, without a cursor.
    void finish(const vga::VirtualScreen& screen, int) override { draw(screen, true, false); }

private:
    void drawIfNeeded(const vga::VirtualScreen& screen, bool blink) {
        // Only the text page blinks (the cursor, blinking colours).
        const bool blinkMatters = screen.mode() == vga::Mode::Text;
        if (drawnVersion_ == screen.version() && (!blinkMatters || drawnBlink_ == blink)) return;
        draw(screen, blink, true);
    }

    void draw(const vga::VirtualScreen& screen, bool blink, bool withCursor) {
        // Mode 18 has no blink: its frame is always the visible phase.
        blink = blink || screen.mode() != vga::Mode::Text;
        const int w = screen.renderWidth(), h = screen.renderHeight();
        pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        screen.render(pixels_, blink);
        toRgba(pixels_, clean_);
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
        web::showFrame(shown_, clean_, w, h, blink, cursorRow, cursorColumn);
        drawnVersion_ = screen.version();
        drawnBlink_ = blink;
    }

    std::vector<std::uint32_t> pixels_;
    std::vector<std::uint8_t> clean_, shown_;
    std::uint64_t drawnVersion_ = 0;
    bool drawnBlink_ = true;
};

}  // namespace

std::unique_ptr<Presenter> makeWebPresenter() { return std::make_unique<WebPresenter>(); }
