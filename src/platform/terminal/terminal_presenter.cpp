#include "terminal_presenter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "ansi_colour.h"
#include "ansi_text_renderer.h"
#include "chafa_image.h"
#include "graphics_mode.h"
#include "key_reader.h"
#include "platform/cp866.h"
#include "platform/page_text.h"
#include "platform/vga_screen.h"
#include "terminal_mode.h"
#include "text_page.h"

namespace {

using namespace term;

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool insideMultiplexer() {
    const std::string_view termName = environment("TERM");
    return !environment("TMUX").empty() || termName.starts_with("screen") || termName.starts_with("tmux");
}

// Kitty keeps images apart from the text; they have to be removed.
constexpr std::string_view kDeleteKittyImages = "\x1b_Ga=d\x1b\\";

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

class TerminalPresenter final : public Presenter {
public:
    TerminalPresenter()
        : depth_(detectColourDepth(environment("COLORTERM"), environment("TERM"))),
          graphics_(chooseGraphicsMode(environment(kGraphicsVariable), insideMultiplexer(),
                                       insideMultiplexer() ? ImageSupport{} : detectImageSupport())),
          renderer_(depth_) {}

    ~TerminalPresenter() override { mode_.reset(); }

    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        if (!mode_) {
            mode_ = std::make_unique<TerminalMode>(STDIN_FILENO, STDOUT_FILENO,
                                                   graphics_ == GraphicsMode::Kitty ? std::string(kDeleteKittyImages)
                                                                                    : std::string());
            invalidate();
        }
        for (;;) {
            while (!pending_.empty()) {
                const Key key = pending_.front();
                pending_.pop_front();
                switch (key.kind) {
                case Key::Kind::Byte: line.type(key.byte); break;
                case Key::Kind::Backspace: line.erase(); break;
                case Key::Kind::Enter: return LineEnd::Enter;
                case Key::Kind::EndOfInput:
                    if (line.empty()) return LineEnd::EndOfInput;
                    break;
                case Key::Kind::Interrupt: return LineEnd::Interrupted;
                case Key::Kind::Suspend:
                    mode_->suspend();
                    invalidate();
                    break;
                case Key::Kind::Redraw: invalidate(); break;
                }
            }
            // Once for all the keys that came together.
            show(screen);
            if (!waitForKeys()) return LineEnd::EndOfInput;
        }
    }

    void finish(const vga::VirtualScreen& screen, int) override {
        if (mode_) {
            mode_->restore();
            mode_.reset();
        }
        // The page without the empty rows above its first text.
        std::string text;
        for (const std::string& line : shownLines(screen)) {
            if (text.empty() && line.empty()) continue;
            text += line;
            text += '\n';
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

private:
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
        if (screen.mode() == vga::Mode::Graphics && graphics_ != GraphicsMode::None) {
            showPicture(screen, size);
            return;
        }
        if (imageShown_) {
            // Images cover the text and are not cells the renderer knows.
            if (graphics_ == GraphicsMode::Kitty) mode_->write(kDeleteKittyImages);
            invalidate();
        }
        const TermGrid page = cellsOf(screen);
        mode_->write(renderer_.update(fitPage(page, screen.cursorRow(), screen.cursorColumn(), size)));
    }

    void showPicture(const vga::VirtualScreen& screen, TermSize size) {
        const bool small = smallerThanScreen(size);
        const int areaRows = small ? size.rows - 1 : size.rows;
        // Pixel images would make the terminal scroll if they touched the
        // last line.
        const bool pixels = graphics_ != GraphicsMode::Symbols;
        const int pictureRows = pixels && !small ? areaRows - 1 : areaRows;
        const int cellWidth = size.pixelWidth > 0 ? size.pixelWidth / size.columns : kDefaultCellWidth;
        const int cellHeight = size.pixelHeight > 0 ? size.pixelHeight / size.rows : kDefaultCellHeight;
        const PictureSize picture = fitPicture(size.columns, pictureRows, cellWidth, cellHeight);
        const std::string notice = "Terminal too small (" + std::to_string(size.columns) + 'x' +
                                   std::to_string(size.rows) + " < 80x25): picture reduced";
        Cursor cursor;
        if (picture.rows > 0 && picture.columns > 0)
            cursor = Cursor{screen.cursorRow() * picture.rows / screen.rows(),
                            screen.cursorColumn() * picture.columns / vga::kColumns, true};

        if (!pixels) {
            if (screen.pixelVersion() != encodedVersion_ || picture != encodedSize_) {
                encodedVersion_ = screen.pixelVersion();
                encodedSize_ = picture;
                IndexedImage shrunk =
                    shrinkKeepingLines(indexedPixels(screen), picture.columns * ChafaPicture::kSymbolPixels,
                                       picture.rows * ChafaPicture::kSymbolPixels);
                keepOneColourPerCell(shrunk, ChafaPicture::kSymbolPixels, ChafaPicture::kSymbolPixels);
                const std::vector<std::uint8_t> rgb = toRgb8(shrunk, paletteOf(screen));
                symbols_ = chafa().symbols(RgbImage{shrunk.width, shrunk.height, rgb}, picture);
            }
            Frame frame;
            frame.grid = small ? TermGrid(size.rows, size.columns) : TermGrid(picture.rows, picture.columns);
            for (int r = 0; r < symbols_.rows() && r < frame.grid.rows(); ++r)
                for (int c = 0; c < symbols_.columns() && c < frame.grid.columns(); ++c)
                    frame.grid.at(r, c) = symbols_.at(r, c);
            if (small) writeNotice(frame.grid, size.rows - 1, notice);
            frame.cursor = cursor;
            mode_->write(renderer_.update(frame));
            return;
        }

        std::string out;
        if (!imageShown_ || screen.pixelVersion() != encodedVersion_ || picture != encodedSize_) {
            out += "\x1b[?25l";
            // The screen around the picture in the picture's background.
            if (!imageShown_)
                out += "\x1b[0;" + sgrBackground(vga::packRgb(screen.palette()[0]), depth_) + "m\x1b[2J\x1b[0m";
            if (graphics_ == GraphicsMode::Kitty) out += kDeleteKittyImages;
            out += "\x1b[H";
            const int width = picture.columns * cellWidth, height = picture.rows * cellHeight;
            IndexedImage image = indexedPixels(screen);
            if (width > 0 && height > 0 && (width < image.width || height < image.height))
                image = shrinkKeepingLines(image, width, height);
            const std::vector<std::uint8_t> rgb = toRgb8(image, paletteOf(screen));
            out += chafa().image(RgbImage{image.width, image.height, rgb}, picture, cellWidth, cellHeight);
            if (small && size.rows > 0) {
                TermGrid line(1, size.columns);
                writeNotice(line, 0, notice);
                out += "\x1b[" + std::to_string(size.rows) + ";1H\x1b[0;30;47m";
                for (int c = 0; c < line.columns(); ++c) cp866::appendUtf8(out, line.at(0, c).ch);
                out += "\x1b[0m";
            }
            encodedVersion_ = screen.pixelVersion();
            encodedSize_ = picture;
            imageShown_ = true;
            renderer_.invalidate();
            shownCursor_ = {};
        }
        if (cursor != shownCursor_ || !out.empty()) {
            out += "\x1b[" + std::to_string(cursor.row + 1) + ';' + std::to_string(cursor.column + 1) + "H\x1b[?25h";
            shownCursor_ = cursor;
        }
        mode_->write(out);
    }

    static IndexedImage indexedPixels(const vga::VirtualScreen& screen) {
        const auto frame = screen.pixels();
        return IndexedImage{vga::kWidth, vga::kHeight, {frame.begin(), frame.end()}};
    }

    static std::array<std::uint32_t, 16> paletteOf(const vga::VirtualScreen& screen) {
        std::array<std::uint32_t, 16> rgb{};
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = vga::packRgb(screen.palette()[i]);
        return rgb;
    }

    ChafaPicture& chafa() {
        if (!chafa_) chafa_ = std::make_unique<ChafaPicture>(graphics_);
        return *chafa_;
    }

    ColourDepth depth_;
    GraphicsMode graphics_;
    AnsiRenderer renderer_;
    std::unique_ptr<TerminalMode> mode_;
    KeyDecoder decoder_;
    std::deque<Key> pending_;
    std::unique_ptr<ChafaPicture> chafa_;
    TermSize shownSize_{-1, -1, 0, 0};
    // The picture as last encoded.
    std::uint64_t encodedVersion_ = 0;
    PictureSize encodedSize_;
    TermGrid symbols_;
    bool imageShown_ = false;
    Cursor shownCursor_;
};

}  // namespace

std::unique_ptr<Presenter> makeTerminalPresenter() { return std::make_unique<TerminalPresenter>(); }
