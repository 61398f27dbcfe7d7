// A hand-made model of an 80 x 25 text page for the text-screen tests, and
// running the title page and the dialogue with scripted keyboard lines.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_program.h"
#include "platform/hub/platform.h"
#include "platform/io/console_state.h"
#include "platform/io/hex_bytes.h"
#include "platform/process/program_exit.h"
#include "platform/recording/trace.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"
#include "state/shared_state.h"
#include "support/scripted_presenter.h"
#include "support/trace_capture.h"
#include "textscreens/text_screens.h"

namespace textpages {

inline constexpr std::uint8_t kGreyOnBlack = 0x07;

// What a page should show: a character and an attribute per cell. Rows and
// columns are 1-based, as the program passes them.
struct ModelPage {
    std::array<std::array<char32_t, vga::kColumns>, vga::kTextRows> chars;
    std::array<std::array<std::uint8_t, vga::kColumns>, vga::kTextRows> attrs;
    int cursorRow = 1, cursorColumn = 1;

    ModelPage() {
        for (auto& row : chars) row.fill(U' ');
        for (auto& row : attrs) row.fill(kGreyOnBlack);
    }

    // Text (UTF-8) in the cells from (row, column) on, with `attr`; no wrap.
    void put(int row, int column, std::string_view utf8, std::optional<std::uint8_t> attr = {}) {
        for (std::size_t i = 0; i < utf8.size(); ++column) {
            const char32_t c = cp866::decodeUtf8(utf8, i);
            at(row, column) = c;
            if (attr) attrs[row - 1][column - 1] = *attr;
        }
    }
    // `count` blank cells with `attr` from (row, column) on; no wrap.
    void blanks(int row, int column, int count, std::uint8_t attr) {
        for (int k = 0; k < count; ++k) {
            at(row, column + k) = U' ';
            attrs[row - 1][column + k - 1] = attr;
        }
    }
    // The page moves up a row; the new last row is blank, grey on black.
    void scroll(int times = 1) {
        for (int t = 0; t < times; ++t) {
            for (int r = 1; r < vga::kTextRows; ++r) {
                chars[r - 1] = chars[r];
                attrs[r - 1] = attrs[r];
            }
            chars.back().fill(U' ');
            attrs.back().fill(kGreyOnBlack);
        }
    }
    void cursor(int row, int column) {
        cursorRow = row;
        cursorColumn = column;
    }

private:
    char32_t& at(int row, int column) {
        if (row < 1 || row > vga::kTextRows || column < 1 || column > vga::kColumns)
            throw std::out_of_range("model cell outside the page");
        return chars[row - 1][column - 1];
    }
};

// The character a cell shows; a zero byte is a blank cell.
inline char32_t Shown(const vga::Cell& cell) {
    return cell.byte == 0 ? U' ' : cp866::displayedCharacter(cell.byte);
}

inline std::string Utf8(char32_t c) {
    std::string s;
    cp866::appendUtf8(s, c);
    return s;
}

// A row of the screen as UTF-8, for failure messages.
inline std::string RowText(const vga::VirtualScreen& screen, int row) {
    std::string s;
    for (int c = 0; c < vga::kColumns; ++c) cp866::appendUtf8(s, Shown(screen.cell(row - 1, c)));
    return s;
}

// Compares every cell (character and attribute) and the cursor; the
// characters of cells for which `skip(row, column)` holds are left out, their
// attributes are not. Empty when all agree.
template <class Skip>
std::string Differences(const ModelPage& model, const vga::VirtualScreen& screen, Skip skip) {
    std::string out;
    int reported = 0;
    if (screen.mode() != vga::Mode::Text) return "screen is not in text mode\n";
    for (int r = 1; r <= vga::kTextRows; ++r) {
        bool rowBad = false;
        for (int c = 1; c <= vga::kColumns; ++c) {
            const vga::Cell& cell = screen.cell(r - 1, c - 1);
            const char32_t want = skip(r, c) ? Shown(cell) : model.chars[r - 1][c - 1];
            const std::uint8_t wantAttr = model.attrs[r - 1][c - 1];
            if (Shown(cell) == want && cell.attr == wantAttr) continue;
            rowBad = true;
            if (reported++ < 12) {
                char attrs[48];
                std::snprintf(attrs, sizeof attrs, " attr %02x, expected %02x", cell.attr, wantAttr);
                out += "row " + std::to_string(r) + " column " + std::to_string(c) + ": '" +
                       Utf8(Shown(cell)) + "', expected '" + Utf8(want) + "'" + attrs + "\n";
            }
        }
        if (rowBad) out += "  row " + std::to_string(r) + " is |" + RowText(screen, r) + "|\n";
    }
    if (screen.cursorRow() + 1 != model.cursorRow || screen.cursorColumn() + 1 != model.cursorColumn)
        out += "cursor at row " + std::to_string(screen.cursorRow() + 1) + " column " +
               std::to_string(screen.cursorColumn() + 1) + ", expected row " +
               std::to_string(model.cursorRow) + " column " + std::to_string(model.cursorColumn) + "\n";
    return out;
}

inline std::string Differences(const ModelPage& model, const vga::VirtualScreen& screen) {
    return Differences(model, screen, [](int, int) { return false; });
}

// One run of the title page and (unless told otherwise) the dialogue, from a
// fresh platform and zero shared state, with `lines` as the keyboard;
// `before` may leave something on the screen first.
struct ScreenRun {
    std::vector<vga::VirtualScreen> waits;  // the screen at every keyboard wait
    vga::VirtualScreen end;                 // the screen when the phases returned or the run ended
    std::optional<ProgramExit> exit;        // how the run ended, if it did
    std::vector<std::string> trace;         // the screen calls, one per line
};

inline ScreenRun RunTextScreens(std::vector<std::string> lines, bool withDialogue = true,
                                const std::function<void()>& before = {}) {
    Platform& platform = Platform::instance();
    StartFreshRun();
    auto presenter = std::make_unique<ScriptedPresenter>(std::move(lines));
    ScriptedPresenter* scripted = presenter.get();
    platform.setPresenter(std::move(presenter));

    ScreenRun run;
    const std::string trace = traceTextOf([&] {
        if (before) before();
        try {
            ShowTitleScreen();
            if (withDialogue) RunProblemTypeDialogue();
        } catch (const ProgramExit& exit) { run.exit = exit; }
        run.waits = scripted->screensAtWaits;
        run.end = platform.screen();
    });
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) run.trace.push_back(line);
    // The scripted keyboard goes; what the phases left in the shared state
    // stays for the test to look at.
    platform.reset();
    return run;
}

// Lowercase hex of CP866 bytes, as the trace writes texts.
inline std::string Hex(std::string_view bytes) { return hex::bytes(bytes); }

}  // namespace textpages
