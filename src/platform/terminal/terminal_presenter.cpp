#include "terminal_presenter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <optional>
#include <string_view>

#include "ansi_colour.h"
#include "ansi_text_renderer.h"
#include "chafa_image.h"
#include "graphics_mode.h"
#include "iterm_image.h"
#include "key_reader.h"
#include "kitty_image.h"
#include "platform/display/environment.h"
#include "platform/display/scale.h"
#include "platform/display/text_colour.h"
#include "platform/process/program_exit.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"
#include "plot_cells.h"
#include "sixel_image.h"
#include "terminal_mode.h"
#include "terminal_query.h"
#include "text_page.h"

namespace {

using namespace term;

using display::environmentValue;

bool insideMultiplexer() {
    const std::string_view termName = environmentValue("TERM");
    return !environmentValue("TMUX").empty() || !environmentValue("STY").empty() ||
           termName.starts_with("screen") || termName.starts_with("tmux");
}

bool linuxConsole() { return environmentValue("TERM") == "linux"; }

// What the answers confirm, and what the environment adds: iTerm2 has no
// query of its own but names itself. TERM alone never counts.
ImageSupport confirmedImages(const TerminalAnswers& answers) {
    const bool iterm =
        environmentValue("TERM_PROGRAM") == "iTerm.app" || environmentValue("LC_TERMINAL") == "iTerm2";
    return ImageSupport{answers.sixel, answers.kitty, iterm && answers.deviceAttributes};
}

// All the answers may take together; a terminal that answers nothing costs
// no more than this at start. Over SSH the answers come a round trip later,
// on a slow link later than that; a terminal that answers ends the wait
// with its device attributes anyway, so only a silent one waits longer.
constexpr int kQueryTimeoutMs = 100;
constexpr int kRemoteQueryTimeoutMs = 1000;

bool remoteTerminal() {
    return !environmentValue("SSH_CONNECTION").empty() || !environmentValue("SSH_TTY").empty() ||
           !environmentValue("SSH_CLIENT").empty();
}

// Cells are about twice as high as wide where the terminal does not say.
constexpr int kDefaultCellWidth = 10;
constexpr int kDefaultCellHeight = 20;

// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the ESC key.
constexpr int kEscapeWaitMs = 50;

PageView pageOf(const vga::VirtualScreen& screen, std::vector<vga::Cell>& storage) {
    storage.resize(static_cast<std::size_t>(screen.rows()) * vga::kColumns);
    for (int r = 0; r < screen.rows(); ++r) {
        const auto row = screen.row(r);
        std::copy(row.begin(), row.end(), storage.begin() + static_cast<std::ptrdiff_t>(r) * vga::kColumns);
    }
    return PageView{screen.rows(), storage};
}

TermGrid cellsOf(const vga::VirtualScreen& screen) {
    std::vector<vga::Cell> storage;
    const PageView page = pageOf(screen, storage);
    return screen.mode() == vga::Mode::Text ? textPageCells(page) : graphicsTextCells(page, screen.palette());
}

// What lies around a page on a larger terminal: the page's own background,
// in text mode the one most of its cells have (the colour the page was
// cleared in, not whatever background the program set last).
TermCell surroundingOf(const vga::VirtualScreen& screen) {
    std::uint32_t background = vga::packRgb(screen.palette()[0]);
    if (screen.mode() == vga::Mode::Text) {
        std::array<int, 8> count{};
        for (int r = 0; r < screen.rows(); ++r)
            for (const vga::Cell& cell : screen.row(r))
                ++count[static_cast<std::size_t>((cell.attr >> 4) & 7)];
        background =
            display::textRgb(static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin()));
    }
    return TermCell{U' ', background, background, false};
}

// A pixel picture of the screen on the terminal: the scale and where it stands.
struct Placement {
    int scale = 0;            // 0: no whole scale fits
    int row = 0, column = 0;  // top-left cell, 0-based
    int cellWidth = 0, cellHeight = 0;
    bool cellKnown = false;  // the terminal told the cell's size
};

// Past the largest displays (8K): a terminal that claims more pixels gets
// no larger picture, so the picture's memory stays bounded.
constexpr long kMostPictureScale = 8;

class TerminalPresenter final : public Presenter {
public:
    explicit TerminalPresenter(const ModuleHost& host)
        : host_(host),
          depth_(linuxConsole() ? ColourDepth::Vga16
                                : detectColourDepth(environmentValue("COLORTERM"), environmentValue("TERM"))),
          renderer_(depth_),
          plotCells_(linuxConsole() ? SymbolSet::LinuxConsole : SymbolSet::Thin, host) {}

    ~TerminalPresenter() override { mode_.reset(); }

    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        if (!mode_) takeTerminal();
        for (;;) {
            const std::optional<LineEnd> end = handKeysOn(
                pending_, [&](LineKey key) { return host_.press(line, key); },
                [&](Key::Kind own) {
                    if (own == Key::Kind::Suspend) mode_->suspend();
                    invalidate();  // after a suspension, or asked for (Ctrl-L)
                });
            if (end) return *end;
            // Once for all the keys that came together.
            show(screen);
            if (!waitForKeys()) return LineEnd::EndOfInput;
        }
    }

    void finish(const vga::VirtualScreen& screen, int status) override {
        if (mode_) {
            mode_->restore();
            mode_.reset();
        }
        // Interrupted on the plot, its scattered labels and prompt would be
        // left in the shell, saying nothing: the user asked to leave. (A
        // report of an error stays below what was on the screen.)
        if (status == kExitInterrupted && screen.mode() == vga::Mode::Graphics) return;
        // The page without the empty rows above its first text.
        std::string text;
        for (const std::string& line : host_.shownLines(screen)) {
            if (text.empty() && line.empty()) continue;
            text += line;
            text += '\n';
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

private:
    // Raw mode, then the terminal asked what it can show. Whatever the user
    // typed meanwhile is kept for the first read.
    void takeTerminal() {
        mode_ = std::make_unique<TerminalMode>(STDIN_FILENO, STDOUT_FILENO);
        // Chosen by hand, the picture needs asking only where it goes (the
        // cell size in pixels, the largest sixel), symbols nothing at all.
        // Inside tmux or screen answers choose no picture (the multiplexer
        // would have to pass it on), and a sequence it does not know, such
        // as the kitty query, becomes the pane's title: nothing is asked.
        const std::optional<GraphicsMode> chosen = parseGraphicsMode(environmentValue(kGraphicsVariable));
        const bool pictureChosen =
            chosen == GraphicsMode::Sixel || chosen == GraphicsMode::Kitty || chosen == GraphicsMode::Iterm;
        const bool ask = chosen ? pictureChosen : !insideMultiplexer();
        AnswerParser asked;
        if (ask)
            asked = askTerminal(mode_->inputFd(), STDOUT_FILENO, !chosen && !linuxConsole(),
                                remoteTerminal() ? kRemoteQueryTimeoutMs : kQueryTimeoutMs);
        answers_ = asked.answers();
        graphics_ = chooseGraphicsMode(environmentValue(kGraphicsVariable), insideMultiplexer(),
                                       confirmedImages(answers_));
        if (graphics_ == GraphicsMode::Kitty) mode_->setExtraRestore(std::string(kDeleteKittyImages));
        std::vector<Key> keys;
        decoder_.feed(asked.typed(), keys);
        pending_.insert(pending_.end(), keys.begin(), keys.end());
        invalidate();
    }

    void invalidate() {
        renderer_.invalidate();
        imageShown_ = false;
    }

    // Waits for keys and handles the signals that ask for a redraw; false
    // when the terminal has gone away.
    bool waitForKeys() {
        pollfd fds[2] = {{mode_->inputFd(), POLLIN, 0}, {mode_->wakeFd(), POLLIN, 0}};
        const int ready = poll(fds, 2, decoder_.pending() ? kEscapeWaitMs : -1);
        if (ready < 0) return errno == EINTR;
        if (ready == 0) {
            decoder_.timeout();
            return true;
        }
        if (fds[1].revents != 0 && mode_->takeRedrawRequest()) invalidate();
        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t n = ::read(mode_->inputFd(), buffer, sizeof buffer);
            if (n == 0) return false;
            if (n < 0) return errno == EINTR || errno == EAGAIN;
            std::vector<Key> keys;
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys);
            pending_.insert(pending_.end(), keys.begin(), keys.end());
        }
        return true;
    }

    void show(const vga::VirtualScreen& screen) {
        const TermSize size = mode_->size();
        if (size != shownSize_) {
            shownSize_ = size;
            invalidate();
        }
        const bool graphics = screen.mode() == vga::Mode::Graphics;
        const bool pixels = graphics_ == GraphicsMode::Sixel || graphics_ == GraphicsMode::Kitty ||
                            graphics_ == GraphicsMode::Iterm;
        if (graphics && pixels) {
            const Placement placement = place(size);
            // Never a blurred in-between scale: a terminal too small for the
            // picture at 1x gets symbols instead.
            if (placement.scale > 0) {
                showPicture(screen, placement);
                return;
            }
        }
        if (imageShown_) {
            // Images cover the text and are not cells the renderer knows.
            if (graphics_ == GraphicsMode::Kitty) mode_->write(kDeleteKittyImages);
            invalidate();
        }
        TermGrid page;
        std::pair<int, int> cursor{screen.cursorRow(), screen.cursorColumn()};
        if (graphics && graphics_ != GraphicsMode::None) {
            const PlotShape shape = plotShape(size.columns, size.rows);
            if (screen.version() != encodedVersion_ || shape != encodedShape_) {
                symbols_ = plotCells_.render(screen, shape);
                encodedVersion_ = screen.version();
                encodedShape_ = shape;
            }
            page = symbols_;
            cursor = plotCells_.cellOf(screen.cursorRow(), screen.cursorColumn());
        } else {
            page = cellsOf(screen);
        }
        const TermCell around = surroundingOf(screen);
        mode_->write(renderer_.update(
            centred(fitPage(page, cursor.first, cursor.second, size, around.bg), size, around)));
    }

    // The largest whole scale at which the screen fits the terminal's pixels
    // above its last line (an image touching it would scroll the terminal),
    // and within the largest sixel the terminal takes; centred where the
    // 80 x 30 grid stands.
    Placement place(TermSize size) const {
        Placement p;
        p.cellWidth =
            size.pixelWidth > 0 && size.columns > 0 ? size.pixelWidth / size.columns : answers_.cellWidth;
        p.cellHeight =
            size.pixelHeight > 0 && size.rows > 0 ? size.pixelHeight / size.rows : answers_.cellHeight;
        if ((p.cellWidth <= 0 || p.cellHeight <= 0) && answers_.windowWidth > 0 &&
            answers_.windowHeight > 0 && size.columns > 0 && size.rows > 0) {
            p.cellWidth = answers_.windowWidth / size.columns;
            p.cellHeight = answers_.windowHeight / size.rows;
        }
        p.cellKnown = p.cellWidth > 0 && p.cellHeight > 0;
        if (!p.cellKnown) {
            p.cellWidth = kDefaultCellWidth;
            p.cellHeight = kDefaultCellHeight;
        }
        const long areaWidth = static_cast<long>(size.columns) * p.cellWidth;
        const long areaHeight = static_cast<long>(size.rows - 1) * p.cellHeight;
        long scale = display::wholeScale(areaWidth, areaHeight, vga::kWidth, vga::kHeight);
        if (graphics_ == GraphicsMode::Sixel && answers_.sixelMaxWidth > 0 && answers_.sixelMaxHeight > 0)
            scale = std::min(scale, display::wholeScale(answers_.sixelMaxWidth, answers_.sixelMaxHeight,
                                                        vga::kWidth, vga::kHeight));
        if (scale < 1) return p;
        p.scale = static_cast<int>(std::min(scale, kMostPictureScale));
        const long pictureColumns = (long{vga::kWidth} * p.scale + p.cellWidth - 1) / p.cellWidth;
        const long pictureRows = (long{vga::kHeight} * p.scale + p.cellHeight - 1) / p.cellHeight;
        p.column = static_cast<int>(std::max(0L, (size.columns - pictureColumns) / 2));
        p.row = static_cast<int>(std::max(0L, (size.rows - 1 - pictureRows) / 2));
        return p;
    }

    void showPicture(const vga::VirtualScreen& screen, const Placement& placement) {
        std::string out;
        if (!imageShown_ || screen.pixelVersion() != imageVersion_ || placement.scale != shownScale_) {
            out += "\x1b[?25l";
            // The screen around the picture in the picture's background.
            if (!imageShown_)
                out +=
                    "\x1b[0;" + sgrBackground(vga::packRgb(screen.palette()[0]), depth_) + "m\x1b[2J\x1b[0m";
            if (graphics_ == GraphicsMode::Kitty) out += kDeleteKittyImages;
            out += "\x1b[" + std::to_string(placement.row + 1) + ';' + std::to_string(placement.column + 1) +
                   'H';
            out += encodePicture(screen, placement);
            imageVersion_ = screen.pixelVersion();
            shownScale_ = placement.scale;
            imageShown_ = true;
            renderer_.invalidate();
            shownCursor_ = {};
        }
        const Cursor cursor{
            placement.row + screen.cursorRow() * vga::kCellHeight * placement.scale / placement.cellHeight,
            placement.column +
                screen.cursorColumn() * vga::kCellWidth * placement.scale / placement.cellWidth,
            true};
        if (cursor != shownCursor_ || !out.empty()) {
            out += "\x1b[" + std::to_string(cursor.row + 1) + ';' + std::to_string(cursor.column + 1) +
                   "H\x1b[?25h";
            shownCursor_ = cursor;
        }
        mode_->write(out);
    }

    std::string encodePicture(const vga::VirtualScreen& screen, const Placement& placement) {
        const auto frame = screen.pixels();
        switch (graphics_) {
        case GraphicsMode::Sixel:
            // Filled out to whole cells where their size is known.
            return placement.cellKnown
                       ? encodeSixel(frame, vga::kWidth, vga::kHeight, screen.palette(), placement.scale,
                                     placement.cellWidth, placement.cellHeight)
                       : encodeSixel(frame, vga::kWidth, vga::kHeight, screen.palette(), placement.scale);
        case GraphicsMode::Kitty:
            return encodeKitty(frame, vga::kWidth, vga::kHeight, screen.palette(), placement.scale);
        case GraphicsMode::Iterm:
            return encodeIterm(frame, vga::kWidth, vga::kHeight, screen.palette(), placement.scale);
        default: break;
        }
        return {};
    }

    const ModuleHost& host_;
    ColourDepth depth_;
    GraphicsMode graphics_ = GraphicsMode::Symbols;
    TerminalAnswers answers_;
    AnsiRenderer renderer_;
    std::unique_ptr<TerminalMode> mode_;
    KeyDecoder decoder_;
    std::deque<Key> pending_;
    PlotCells plotCells_;
    TermSize shownSize_{-1, -1, 0, 0};
    // The picture as last encoded.
    std::uint64_t encodedVersion_ = 0, imageVersion_ = 0;
    PlotShape encodedShape_{-1, -1};
    int shownScale_ = 0;
    TermGrid symbols_;
    bool imageShown_ = false;
    Cursor shownCursor_;
};

}  // namespace

std::unique_ptr<Presenter> makeTerminalPresenter(const ModuleHost& host) {
    return std::make_unique<TerminalPresenter>(host);
}
