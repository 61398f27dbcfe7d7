#include "terminal_presenter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "ansi_colour.h"
#include "ansi_text_renderer.h"
#include "chafa_image.h"
#include "graphics_mode.h"
#include "iterm_image.h"
#include "key_reader.h"
#include "kitty_image.h"
#include "platform/display/environment.h"
#include "platform/display/field_probe.h"
#include "platform/display/scale.h"
#include "platform/display/screenshot_file.h"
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

// Pointer reports while the plot stands: every motion, in the SGR form
// (1006), whose coordinates have no upper bound.
constexpr std::string_view kPointerOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kPointerOff = "\x1b[?1003l\x1b[?1006l";

// A grid written as lines onto the terminal's main screen, where it stays
// in the scrollback once the run has ended.
std::string linesOf(const TermGrid& grid, ColourDepth depth) {
    std::string out;
    for (int r = 0; r < grid.rows(); ++r) {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> colours;
        for (int c = 0; c < grid.columns(); ++c) {
            const TermCell& cell = grid.at(r, c);
            if (!colours || colours->first != cell.fg || colours->second != cell.bg) {
                out += "\x1b[" + sgrColours(cell.fg, cell.bg, depth) + "m";
                colours = std::pair{cell.fg, cell.bg};
            }
            cp866::appendUtf8(out, cell.ch);
        }
        out += "\x1b[0m\n";
    }
    return out;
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
        // What the run leaves on the terminal should it end on a blank page
        // (the plot clears the screen as it closes).
        lastShown_ = screen;
        if (screen.version() != statusVersion_) {
            status_.clear();
            statusVersion_ = screen.version();
        }
        for (;;) {
            const std::optional<LineEnd> end = handKeysOn(
                pending_, [&](LineKey key) { return host_.press(line, key); },
                [&](const Key& own) {
                    switch (own.kind) {
                    case Key::Kind::Pointer: pointAt(screen, own.column, own.row); break;
                    case Key::Kind::Screenshot: saveScreenshot(screen); break;
                    case Key::Kind::Suspend: mode_->suspend(); [[fallthrough]];
                    default: invalidate(); break;  // after a suspension, or asked for (Ctrl-L)
                    }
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
        // A run that ends normally after its plot has gone back to the text
        // page as it closed: the plot is left above that page's lines, so
        // that it stays to be read once the alternate screen is gone.
        if (status == kExitNormal && screen.mode() == vga::Mode::Text && lastShown_ &&
            lastShown_->mode() == vga::Mode::Graphics) {
            const TermSize size = shownSize_.rows > 1 ? shownSize_ : TermSize{31, 80, 0, 0};
            const std::string plot =
                linesOf(plotCells_.render(*lastShown_, plotShape(size.columns, size.rows - 1)), depth_);
            std::fwrite(plot.data(), 1, plot.size(), stdout);
        }
        // The page without the empty rows above its first text.
        const std::vector<std::string> lines = host_.shownLines(screen);
        std::string text;
        for (const std::string& line : lines) {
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
        pointerOn_ = false;
        shownStatus_.reset();
    }

    // The plot's field is read where the pointer is; elsewhere the status
    // line names the field.
    void pointAt(const vga::VirtualScreen& screen, int column, int row) {
        const vga::PlotRecord* plot = host_.plotRecord();
        if (!plot || screen.mode() != vga::Mode::Graphics) return;
        std::string text = fieldLine(*plot);
        if (const std::optional<std::pair<double, double>> at = pixelAt(column - 1, row - 1))
            if (const std::optional<display::ProbeReading> reading =
                    display::probeField(*plot, at->first, at->second))
                text = display::probeReadout(*reading);
        status_ = text;
    }

    static std::string fieldLine(const vga::PlotRecord& plot) {
        return plot.title.empty() ? std::string("VARNPLOT") : "VARNPLOT \u2014 " + plot.title;
    }

    // The screen pixel at the middle of terminal cell (row, column), 0-based,
    // as the plot was last shown; none off the picture.
    std::optional<std::pair<double, double>> pixelAt(int column, int row) const {
        double x = -1, y = -1;
        if (shownPicture_) {
            const Placement& p = *shownPicture_;
            x = ((column - p.column) * p.cellWidth + p.cellWidth / 2.0) / p.scale;
            y = ((row - p.row) * p.cellHeight + p.cellHeight / 2.0) / p.scale;
        } else if (symbolsAt_) {
            const int c = column - symbolsAt_->second, r = row - symbolsAt_->first;
            const std::vector<RowBand>& bands = plotCells_.bands();
            if (c < 0 || c >= encodedShape_.columns || r < 0 || r >= static_cast<int>(bands.size()))
                return std::nullopt;
            x = (c + 0.5) * vga::kWidth / encodedShape_.columns;
            const RowBand& band = bands[static_cast<std::size_t>(r)];
            y = (band.top + band.bottom - 1) / 2.0;
        }
        if (!(x >= 0 && x < vga::kWidth && y >= 0 && y < vga::kHeight)) return std::nullopt;
        return std::pair{x, y};
    }

    // F12: the screen as a PNG, as the window saves it, named on the status line.
    void saveScreenshot(const vga::VirtualScreen& screen) {
        std::string error;
        const std::filesystem::path folder = host_.pictureFolder();
        if (folder != screenshotFolder_) nextScreenshot_ = 1;
        screenshotFolder_ = folder;
        if (std::optional<display::ReservedFile> file =
                display::reserveScreenshot(folder, nextScreenshot_, error)) {
            try {
                host_.writePng(screen, file->path);
                nextScreenshot_ = file->number + 1;
                // Where the terminal is narrow, a name in the working folder
                // is enough to find it.
                std::error_code ec;
                const std::filesystem::path relative =
                    file->path.lexically_relative(std::filesystem::current_path(ec));
                const bool here = !ec && !relative.empty() && *relative.begin() != "..";
                status_ = "Снимок экрана: " + (here ? relative : file->path).string();
                return;
            } catch (const std::exception& e) {
                error = e.what();
                std::error_code ignored;
                std::filesystem::remove(file->path, ignored);
            }
        }
        status_ = "Снимок экрана не сохранён: " + error;
    }

    // The last row of the terminal: the plot's readout or the field's name, a
    // screenshot's file.
    void showStatus(const TermSize& size, bool overPage) {
        // Over the page, the page's own updates may have written into it.
        if (!overPage && shownStatus_ == status_) return;
        std::string line;
        std::size_t i = 0;
        for (int c = 0; c < size.columns && i < status_.size(); ++c)
            cp866::appendUtf8(line, cp866::decodeUtf8(status_, i));
        mode_->write("\x1b[" + std::to_string(size.rows) + ";1H\x1b[0m\x1b[2K" + line);
        shownStatus_ = status_;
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
        const TermSize whole = mode_->size();
        if (whole != shownSize_) {
            shownSize_ = whole;
            invalidate();
        }
        const bool graphics = screen.mode() == vga::Mode::Graphics;
        const vga::PlotRecord* plot = graphics ? host_.plotRecord() : nullptr;
        if (plot && status_.empty()) status_ = fieldLine(*plot);
        if (bool(plot) != pointerOn_) {
            mode_->write(plot ? kPointerOn : kPointerOff);
            pointerOn_ = plot != nullptr;
        }
        drawPage(screen, whole, graphics);
        // The status line stands on the terminal's last row: below the page
        // where that leaves one free, else over the page's last row, and
        // there only while it has news (a reading, a saved picture). The
        // page is drawn whole again once it has nothing to say.
        const bool free = pageBottom_ < whole.rows;
        const bool news = !status_.empty() && (!plot || status_ != fieldLine(*plot));
        const bool wanted = !status_.empty() && whole.rows > 1 && (free || news);
        if (!wanted && shownStatus_) {
            invalidate();
            drawPage(screen, whole, graphics);
        }
        statusOverPage_ = wanted && !free;
        if (wanted) showStatus(whole, !free);
    }

    void drawPage(const vga::VirtualScreen& screen, const TermSize& size, bool graphics) {
        shownPicture_.reset();
        symbolsAt_.reset();
        pageBottom_ = size.rows;
        const bool pixels = graphics_ == GraphicsMode::Sixel || graphics_ == GraphicsMode::Kitty ||
                            graphics_ == GraphicsMode::Iterm;
        if (graphics && pixels) {
            const Placement placement = place(size);
            // Never a blurred in-between scale: a terminal too small for the
            // picture at 1x gets symbols instead.
            if (placement.scale > 0) {
                showPicture(screen, placement);
                shownPicture_ = placement;
                pageBottom_ = placement.row + (vga::kHeight * placement.scale + placement.cellHeight - 1) /
                                                  placement.cellHeight;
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
        const Frame frame =
            centred(fitPage(page, cursor.first, cursor.second, size, around.bg), size, around);
        if (graphics && graphics_ != GraphicsMode::None) symbolsAt_ = std::pair{frame.top, frame.left};
        pageBottom_ = frame.top + frame.grid.rows();
        mode_->write(renderer_.update(frame));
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
    // Where the plot went on the terminal, to find the pixel under the
    // pointer: a picture's placement, or the top-left cell of the symbols.
    std::optional<Placement> shownPicture_;
    std::optional<std::pair<int, int>> symbolsAt_;
    bool pointerOn_ = false;
    int pageBottom_ = 0;           // the terminal row below the page as drawn
    bool statusOverPage_ = false;  // the status line stands on the page's last row
    // The status line's text, and what the terminal shows of it.
    std::string status_;
    std::optional<std::string> shownStatus_;
    std::uint64_t statusVersion_ = 0;
    std::optional<vga::VirtualScreen> lastShown_;
    int nextScreenshot_ = 1;
    std::filesystem::path screenshotFolder_;
};

}  // namespace

std::unique_ptr<Presenter> makeTerminalPresenter(const ModuleHost& host) {
    return std::make_unique<TerminalPresenter>(host);
}
