// The window presenter: the virtual screen in an SDL2 window, keyboard
// typed into it. Built as a module of its own (see presenter_module.h).
#include <SDL.h>
#include <poll.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display_probe.h"
#include "notice.h"
#include "platform/display/blink.h"
#include "platform/display/cursor.h"
#include "platform/display/environment.h"
#include "platform/display/field_probe.h"
#include "platform/display/screenshot_file.h"
#include "platform/display/text_colour.h"
#include "platform/hub/module_host.h"
#include "platform/hub/presenter.h"
#include "platform/hub/presenter_module.h"
#include "platform/io/line_editor.h"
#include "platform/io/printable_text.h"
#include "platform/io/typed_characters.h"
#include "platform/process/program_exit.h"
#include "platform/screen/vga_screen.h"
#include "presentation.h"
#include "video_driver.h"
#include "window_keys.h"
#include "window_title.h"
#include "x11_connection_watch.h"

namespace {

constexpr const char* kTitle = "VARNPLOT";
constexpr const char* kDash = " \u2014 ";

// Any key but a modifier alone, F12 (a picture of the report) and Alt+Enter
// (full screen).
bool endsTheReport(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    if (key.repeat || (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI)) return false;
    return key.keysym.sym != SDLK_F12 && !window::togglesFullScreen(key.keysym);
}

// The display a window would go to, as the user named it.
std::string displayNamed() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!display::environmentNames(variable)) continue;
        if (!named.empty()) named += " or ";
        named += std::string(variable) + "=" + printable(display::environmentValue(variable));
    }
    return named.empty() ? "the display (none is named)" : named;
}

// The display servers named that answer, in SDL's form of a driver list;
// `silent` says why each other one is left out, `answered` keeps the
// connections that were answered. A server that takes the connection and
// never answers would hang SDL's start for ever, so those are asked first,
// with a deadline. One that is not there at all is still left to SDL (which
// finds that out at once), except a Wayland socket, where the Wayland
// library would print a message of its own.
std::string answeringDrivers(std::string& silent, std::vector<window::ProbeConnection>& answered) {
    using Verdict = window::ProbeResult::Verdict;
    auto leaveOut = [&silent](const std::string& why) { silent += (silent.empty() ? "" : "; ") + why; };
    bool x11 = display::environmentNames("DISPLAY"), wayland = display::environmentNames("WAYLAND_DISPLAY");
    const auto deadline = window::probeDeadline(display::environmentValue("VARNPLOT_DISPLAY_WAIT"));
    if (x11) {
        window::ProbeResult probe = window::probeX11(display::environmentValue("DISPLAY"), deadline);
        if (probe.verdict == Verdict::Silent) {
            x11 = false;
            leaveOut(probe.why);
        }
        answered.push_back(std::move(probe.connection));
    }
    // A socket handed over by whoever started us is SDL's to use as it is.
    if (wayland && !display::environmentNames("WAYLAND_SOCKET")) {
        window::ProbeResult probe = window::probeWayland(display::environmentValue("WAYLAND_DISPLAY"),
                                                         std::getenv("XDG_RUNTIME_DIR"), deadline);
        if (probe.verdict == Verdict::Silent || probe.verdict == Verdict::Unreachable) {
            wayland = false;
            leaveOut(probe.why);
        }
        answered.push_back(std::move(probe.connection));
    }
    return window::driversToTry(x11, wayland);
}

class WindowPresenter final : public Presenter {
public:
    explicit WindowPresenter(const ModuleHost& host) : host_(host) {}
    ~WindowPresenter() override { close(); }

    // Null on success, else the reason.
    std::optional<std::string> open();
    // After a failed open: SDL is given up as well.
    void shutDown();

    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override;
    void finish(const vga::VirtualScreen& screen, int status) override;
    bool keepsErrorReportOnScreen() const override { return true; }

private:
    // What the window shows now.
    struct Drawn {
        std::uint64_t version = 0;
        bool blink = true;
        window::Upscale shape;
        bool valid = false;
    };

    void show();
    // Redraws what changed, then waits for the next event until the next
    // blink or the end of the notice: false when the window system is gone.
    bool nextEvent(const vga::VirtualScreen& screen, SDL_Event& event);
    // The next event, waiting at most `timeout` ms (-1: as long as it takes);
    // false at the timeout or when the window system is gone.
    bool waitForEvent(SDL_Event& event, int timeout);
    // Handles one event; a value when it ends the line.
    std::optional<LineEnd> handle(const SDL_Event& event, const vga::VirtualScreen& screen, LineEditor* line);
    bool needsRedraw(const vga::VirtualScreen& screen, bool blink) const;
    void draw(const vga::VirtualScreen& screen, bool blink);
    void drawNotice(int outW, int outH, const window::Rect& area);
    void drawBar(const window::Rect& bar, int scale);
    void showNotice(const std::string& utf8);
    // The title and the bar's line for what is shown now: the field's title
    // once a plot has been seen, the probe's readout while the pointer is
    // over the plot's field.
    void probe(const vga::VirtualScreen& screen, std::optional<window::Pixel> at);
    void probeAtPointer(const vga::VirtualScreen& screen);
    std::optional<window::Pixel> screenPixelAt(const vga::VirtualScreen& screen, int x, int y) const;
    std::string plainTitle() const;
    void showTitle();
    void fitToDisplay();
    std::optional<window::Rect> paintCursor(const vga::VirtualScreen& screen, bool blink);
    bool anyCellBlinks(const vga::VirtualScreen& screen) const;
    bool ensureTexture(const window::Upscale& up);
    void upload(const window::Rect& part, const window::Upscale& up, int w, int h);
    void toggleFullScreen();
    void saveScreenshot(const vga::VirtualScreen& screen);
    void close();

    const ModuleHost& host_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    window::Upscale textureShape_;
    bool sdlStarted_ = false;
    bool shown_ = false;
    Drawn drawn_;
    std::vector<std::uint32_t> rendered_;  // the screen as rendered, no cursor
    bool renderedBlinks_ = false;          // some cell of it blinks
    std::vector<std::uint32_t> picture_;   // what the texture holds: the cursor too
    int nextScreenshot_ = 1;
    std::filesystem::path screenshotFolder_;  // where nextScreenshot_ counts
    int scale_ = 1;                           // of the window as first opened
    window::Rect windowed_;                   // the window's place before full screen
    // The notice shown over the picture, until noticeUntil_ (ticks).
    std::optional<window::NoticePicture> notice_;
    std::uint64_t noticeUntil_ = 0;
    SDL_Texture* noticeTexture_ = nullptr;
    // The field's title, from the first plot on; the readout at the pointer.
    std::string fieldTitle_;
    std::string readout_;
    std::string titleShown_;  // plainTitle() as last set
    // The bar's line as painted, and its texture (null until it is needed).
    std::string barText_;
    SDL_Texture* barTexture_ = nullptr;
    int barW_ = 0, barH_ = 0;
    // Only the window's own parts changed: present again without rendering
    // the screen.
    bool recompose_ = false;
    window::X11ConnectionWatch connection_;
};

std::optional<std::string> WindowPresenter::open() {
    // The software renderer, drawing straight into the window's shared
    // memory: the picture is 640 x 480, only replicated, and redrawn only
    // when it changes, so a GL context would add start-up time and some
    // 100 MB (a software rasteriser where there is no GPU) for nothing.
    // The environment variables of these hints still choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The ending signals stay the program's: SDL's handlers would turn
    // SIGINT and SIGTERM into a quit event that nothing reads while the
    // window system hangs, and would stand in for the trace's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::string silent;
    std::vector<window::ProbeConnection> answered;  // until SDL has connected
    const std::string drivers = answeringDrivers(silent, answered);
    if (drivers.empty() && !silent.empty()) return silent;
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const std::string reason = std::string("(") + SDL_GetError() + ")";
        if (drivers.empty()) return "the window system did not start " + reason;
        return "the window system did not start: no display server answers on " + displayNamed() + " " +
               reason;
    }
    sdlStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window::showsWindowsToPeople(driver ? driver : ""))
        return "no window system to show a window on " + displayNamed() + ": SDL's video driver \"" +
               (driver ? driver : "") + "\" draws windows that nobody sees";

    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, window::kAreaWidth, window::kAreaHeight};
    scale_ = window::fittingScale(usable.w, usable.h);
    // Hidden until the program first waits for the keyboard, so a run that
    // ends before its first page shows no window (unless with its report).
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               window::windowWidth(scale_), window::windowHeight(scale_),
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return std::string("the window system refused a window: ") + SDL_GetError();
    SDL_SetWindowMinimumSize(window_, window::kAreaWidth / 2, window::kAreaHeight / 2 + window::kBarHeight);

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) return std::string("no renderer for the window: ") + SDL_GetError();
    SDL_StartTextInput();
    connection_.watch(
        window_, "the connection to the display server (" + displayNamed() + ") was lost",
        "the window was destroyed by another program on the display server (" + displayNamed() + ")");
    // Its destruction comes as an event of the window system only.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::nullopt;
}

// The window goes; SDL itself stays up while the program ends. Shutting it
// down would only unload the graphics driver moments before the process
// exit does, and the driver's allocations would then count as leaks in
// sanitizer runs. When no window could be opened at all, the program goes on
// with another display, so there SDL is shut down at once (see the factory).
void WindowPresenter::close() {
    if (connection_.lost()) {  // what SDL holds of the window goes with the process
        barTexture_ = noticeTexture_ = texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        return;
    }
    const window::X11ConnectionWatch::WaitingForServer waiting(connection_);  // for the window's unmapping
    if (noticeTexture_) SDL_DestroyTexture(noticeTexture_);
    noticeTexture_ = nullptr;
    if (barTexture_) SDL_DestroyTexture(barTexture_);
    barTexture_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void WindowPresenter::shutDown() {
    close();
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
}

// After a run-time error the report stands on the screen, as it did on the
// PC, until a key is pressed or the window is closed: a student who started
// the program from the desktop sees no error output.
void WindowPresenter::finish(const vga::VirtualScreen& screen, int status) {
    // A refused start from the desktop (status 2) is shown the same way.
    if (window_ && (status == kExitRuntimeError || status == kExitUsage) && !connection_.lost()) {
        show();
        SDL_Event event;
        while (nextEvent(screen, event)) {
            if (event.type == SDL_KEYDOWN && endsTheReport(event.key)) break;
            if (handle(event, screen, nullptr)) break;
        }
        if (connection_.lost()) {
            close();
            throw std::runtime_error(connection_.report());
        }
    }
    close();
}

void WindowPresenter::show() {
    if (shown_) return;
    {
        const window::X11ConnectionWatch::WaitingForServer waiting(connection_);  // for the window's mapping
        SDL_ShowWindow(window_);
    }
    SDL_RaiseWindow(window_);
    shown_ = true;
    fitToDisplay();
}

// The first size is a guess made before the window manager put a frame
// around the window. Now that the frame is known, a window that with its
// frame runs off the usable area is made smaller, never larger.
void WindowPresenter::fitToDisplay() {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    SDL_Rect usable{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    const int fitting = window::fittingScale(usable.w, usable.h, {left + right, top + bottom});
    if (fitting >= scale_) return;
    scale_ = fitting;
    SDL_SetWindowSize(window_, window::windowWidth(scale_), window::windowHeight(scale_));
    // SDL's macro mixes signed and unsigned; display is not negative here.
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_MASK | static_cast<unsigned>(display));
    SDL_SetWindowPosition(window_, centred, centred);
    drawn_.valid = false;
}

LineEnd WindowPresenter::readLine(vga::VirtualScreen& screen, LineEditor& line) {
    if (!window_) return LineEnd::EndOfInput;
    show();
    // The screen is another one now: the pointer may already stand over a
    // plot, or over what is no longer one.
    probeAtPointer(screen);
    SDL_Event event;
    while (nextEvent(screen, event))
        if (auto end = handle(event, screen, &line)) return *end;
    if (connection_.lost()) throw std::runtime_error(connection_.report());
    return LineEnd::EndOfInput;  // the window system is gone: no more keys
}

bool WindowPresenter::nextEvent(const vga::VirtualScreen& screen, SDL_Event& event) {
    for (;;) {
        if (connection_.lost()) return false;
        const std::uint64_t now = SDL_GetTicks64();
        if (notice_ && now >= noticeUntil_) {
            // The title said it too, for as long.
            notice_.reset();
            showTitle();
            drawn_.valid = false;
        }
        const bool blink = display::blinkVisible(now);
        if (needsRedraw(screen, blink)) draw(screen, blink);

        // Asleep until something happens: only the text page blinks (the
        // cursor, blinking colours), and a notice ends; the frame of mode 18
        // otherwise waits for events alone.
        int timeout = -1;
        if (screen.mode() == vga::Mode::Text) timeout = display::msUntilBlinkChange(now);
        if (notice_) {
            const int left = static_cast<int>(std::min<std::uint64_t>(noticeUntil_ - now, window::kNoticeMs));
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (waitForEvent(event, timeout)) return true;
        if (timeout < 0) return false;
    }
}

// SDL's own wait, on X11, spins for ever once the server has gone: the dead
// connection is always readable and never read again. So there the window
// sleeps on the connection itself, and SDL only collects what came.
bool WindowPresenter::waitForEvent(SDL_Event& event, int timeout) {
    const int connection = connection_.connectionFd();
    if (connection < 0)
        return timeout < 0 ? SDL_WaitEvent(&event) != 0
                           : SDL_WaitEventTimeout(&event, std::max(1, timeout)) != 0;
    const std::uint64_t until = SDL_GetTicks64() + static_cast<std::uint64_t>(std::max(1, timeout));
    for (;;) {
        if (SDL_PollEvent(&event)) return true;
        if (connection_.lost()) return false;
        int left = -1;
        if (timeout >= 0) {
            const std::uint64_t now = SDL_GetTicks64();
            if (now >= until) return false;
            left = static_cast<int>(until - now);
        }
        pollfd watched{connection, POLLIN, 0};
        ::poll(&watched, 1, left);
    }
}

std::optional<LineEnd> WindowPresenter::handle(const SDL_Event& event, const vga::VirtualScreen& screen,
                                               LineEditor* line) {
    switch (event.type) {
    case SDL_QUIT: return LineEnd::Interrupted;
    case SDL_SYSWMEVENT: connection_.noteEvent(event.syswm.msg); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return LineEnd::Interrupted;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: drawn_.valid = false; break;
        case SDL_WINDOWEVENT_LEAVE: probe(screen, std::nullopt); break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == SDL_GetWindowID(window_))
            probe(screen, screenPixelAt(screen, event.motion.x, event.motion.y));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (texture_) SDL_DestroyTexture(texture_);
        if (noticeTexture_) SDL_DestroyTexture(noticeTexture_);
        if (barTexture_) SDL_DestroyTexture(barTexture_);
        texture_ = nullptr;
        noticeTexture_ = nullptr;
        barTexture_ = nullptr;
        drawn_.valid = false;
        break;
    case SDL_KEYDOWN:
        if (window::togglesFullScreen(event.key.keysym)) {
            if (!event.key.repeat) toggleFullScreen();
            break;
        }
        if (event.key.keysym.sym == SDLK_F12) {
            if (!event.key.repeat) saveScreenshot(screen);
            break;
        }
        [[fallthrough]];
    case SDL_TEXTINPUT:
        // Without a line (while the report stands) no key edits anything:
        // finish() tells which keys end the wait.
        if (line)
            for (const LineKey& key : window::lineKeysOf(event))
                if (std::optional<LineEnd> end = host_.press(*line, key)) return end;
        break;
    default: break;
    }
    return std::nullopt;
}

bool WindowPresenter::needsRedraw(const vga::VirtualScreen& screen, bool blink) const {
    if (!drawn_.valid || recompose_ || drawn_.version != screen.version()) return true;
    return screen.mode() == vga::Mode::Text && drawn_.blink != blink;
}

bool WindowPresenter::anyCellBlinks(const vga::VirtualScreen& screen) const {
    if (screen.mode() != vga::Mode::Text) return false;
    for (int row = 0; row < screen.rows(); ++row)
        for (int column = 0; column < vga::kColumns; ++column)
            if (screen.row(row)[static_cast<std::size_t>(column)].attr & 0x80) return true;
    return false;
}

// Puts the cursor's cell of picture_ into the blink phase: the rendered cell,
// underlined when the cursor shows. The cell's pixels, or none without a
// cursor (mode 18 has none, as on the VGA).
std::optional<window::Rect> WindowPresenter::paintCursor(const vga::VirtualScreen& screen, bool blink) {
    const std::optional<display::CursorCell> cursor = display::textCursor(screen);
    if (!cursor) return std::nullopt;
    const auto [row, column] = *cursor;
    const int w = screen.renderWidth();
    const window::Rect cell = window::cellPixels(row, column);
    if ((cell.y + cell.h) * w > static_cast<int>(picture_.size())) return std::nullopt;
    for (int y = cell.y; y < cell.y + cell.h; ++y) {
        const auto at = static_cast<std::ptrdiff_t>(y) * w + cell.x;
        std::copy_n(rendered_.begin() + at, cell.w, picture_.begin() + at);
    }
    if (blink) {
        const vga::Cell c = screen.row(row)[static_cast<std::size_t>(column)];
        display::drawCursor(picture_, w, screen.renderHeight(), row, column, display::textRgb(c.attr));
    }
    return cell;
}

bool WindowPresenter::ensureTexture(const window::Upscale& up) {
    if (texture_ && textureShape_ == up) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, up.texW, up.texH);
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_, up.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    textureShape_ = up;
    return true;
}

// Copies a part of picture_ into the texture, replicated by the whole factors.
void WindowPresenter::upload(const window::Rect& part, const window::Upscale& up, int w, int h) {
    const SDL_Rect target{part.x * up.factorX, part.y * up.factorY, part.w * up.factorX, part.h * up.factorY};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &target, &pixels, &pitch) != 0) return;
    window::replicate(picture_, w, h, part, up.factorX, up.factorY, static_cast<std::uint32_t*>(pixels),
                      pitch / static_cast<int>(sizeof(std::uint32_t)));
    SDL_UnlockTexture(texture_);
}

// Renders the screen again only when it changed (or the window did); a blink
// alone changes just the cursor's cell, unless some text blinks too.
void WindowPresenter::draw(const vga::VirtualScreen& screen, bool blink) {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
    const int w = screen.renderWidth(), h = screen.renderHeight();
    const window::WindowLayout layout = window::windowLayout(outW, outH);
    const window::Rect area = layout.picture;
    const window::Upscale up = window::upscaleFor(w, h, area);
    const bool sameScreen =
        drawn_.valid && texture_ && textureShape_ == up && drawn_.version == screen.version();

    std::optional<window::Rect> changed;
    if (!sameScreen || (renderedBlinks_ && drawn_.blink != blink)) {
        rendered_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        host_.render(screen, rendered_, blink);
        renderedBlinks_ = anyCellBlinks(screen);
        picture_ = rendered_;
        paintCursor(screen, blink);
        changed = window::Rect{0, 0, w, h};
    } else if (drawn_.blink != blink) {
        changed = paintCursor(screen, blink);
    }

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const bool ready = area.w > 0 && ensureTexture(up);
    if (ready) {
        if (changed) upload(*changed, up, w, h);
        const SDL_Rect dst{area.x, area.y, area.w, area.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    if (notice_) drawNotice(outW, outH, area);
    else drawBar(layout.bar, std::max(1, area.w / window::kAreaWidth));
    SDL_RenderPresent(renderer_);
    drawn_ = {screen.version(), blink, up, ready};
    recompose_ = false;
}

void WindowPresenter::drawNotice(int outW, int outH, const window::Rect& area) {
    if (!noticeTexture_) {
        noticeTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                           notice_->w, notice_->h);
        if (!noticeTexture_) return;
        SDL_UpdateTexture(noticeTexture_, nullptr, notice_->pixels.data(),
                          notice_->w * static_cast<int>(sizeof(std::uint32_t)));
    }
    const window::Rect at = window::noticePlace(outW, outH, area, notice_->w, notice_->h);
    const SDL_Rect dst{at.x, at.y, at.w, at.h};
    SDL_RenderCopy(renderer_, noticeTexture_, nullptr, &dst);
}

// `utf8` is shown in the font of the screen, so only what CP866 holds.
void WindowPresenter::showNotice(const std::string& utf8) {
    notice_ = window::paintNotice(typedBytes(utf8), [this](std::uint8_t byte) { return host_.glyph(byte); });
    noticeUntil_ = SDL_GetTicks64() + window::kNoticeMs;
    if (noticeTexture_) SDL_DestroyTexture(noticeTexture_);
    noticeTexture_ = nullptr;
    drawn_.valid = false;
}

// The bar's line, left in the bar below the picture at the picture's left
// edge; none where the window leaves no bar.
void WindowPresenter::drawBar(const window::Rect& bar, int scale) {
    const std::string text = readout_.empty() ? fieldTitle_ : readout_;
    if (text != barText_) {
        barText_ = text;
        if (barTexture_) SDL_DestroyTexture(barTexture_);
        barTexture_ = nullptr;
    }
    if (barText_.empty() || bar.h < window::kBarHeight) return;
    if (!barTexture_) {
        const window::NoticePicture line = window::paintNotice(
            typedBytes(barText_), [this](std::uint8_t byte) { return host_.glyph(byte); }, window::kBarText,
            window::kBarGround);
        barTexture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, line.w, line.h);
        if (!barTexture_) return;
        SDL_UpdateTexture(barTexture_, nullptr, line.pixels.data(),
                          line.w * static_cast<int>(sizeof(std::uint32_t)));
        barW_ = line.w;
        barH_ = line.h;
    }
    // At the picture's left edge, cut at the window's right one.
    const int x = std::max(0, (bar.w - window::kAreaWidth * scale) / 2);
    const int w = std::min(barW_, bar.w - x);
    const SDL_Rect from{0, 0, w, barH_};
    const SDL_Rect to{x, bar.y + (bar.h - barH_) / 2, w, barH_};
    SDL_RenderCopy(renderer_, barTexture_, &from, &to);
}

std::string WindowPresenter::plainTitle() const {
    return fieldTitle_.empty() ? std::string(kTitle) : std::string(kTitle) + kDash + fieldTitle_;
}

void WindowPresenter::showTitle() {
    if (notice_) return;  // the notice's title stands until the notice goes
    const std::string title = readout_.empty() ? plainTitle() : plainTitle() + kDash + readout_;
    window::setTitle(window_, title);
}

// The pixel of the virtual screen under the window's point (x, y), in
// window coordinates, which a high-density display scales to the drawable's.
std::optional<window::Pixel> WindowPresenter::screenPixelAt(const vga::VirtualScreen& screen, int x,
                                                            int y) const {
    int outW = 0, outH = 0, winW = 0, winH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return std::nullopt;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (winW <= 0 || winH <= 0) return std::nullopt;
    const window::Rect area = window::windowLayout(outW, outH).picture;
    return window::picturePixelAt(area, screen.renderWidth(), screen.renderHeight(), (x + 0.5) * outW / winW,
                                  (y + 0.5) * outH / winH);
}

void WindowPresenter::probe(const vga::VirtualScreen& screen, std::optional<window::Pixel> at) {
    const vga::PlotRecord* plot = screen.mode() == vga::Mode::Graphics ? host_.plotRecord() : nullptr;
    if (plot) fieldTitle_ = plot->title;
    std::string readout;
    if (plot && at)
        if (const std::optional<display::ProbeReading> reading = display::probeField(*plot, at->x, at->y))
            readout = display::probeReadout(*reading);
    if (readout == readout_ && plainTitle() == titleShown_) return;
    readout_ = readout;
    titleShown_ = plainTitle();
    showTitle();
    recompose_ = true;
}

void WindowPresenter::probeAtPointer(const vga::VirtualScreen& screen) {
    int x = 0, y = 0;
    const bool over = SDL_GetMouseFocus() == window_;
    SDL_GetMouseState(&x, &y);
    probe(screen, over ? screenPixelAt(screen, x, y) : std::nullopt);
}

// Leaving full screen gives back the window as it was. Without a window
// manager nobody restores it: the window would keep the full-screen size,
// partly off the screen, and the picture centred in it would be cut off. So
// the window's place and size are kept when it goes full screen and set
// again when it comes back. With a window manager this changes nothing.
void WindowPresenter::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        // Nor does anybody move it to the display's corner.
        SDL_Rect bounds{0, 0, 0, 0};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0)
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    drawn_.valid = false;
}

// The picture of the virtual screen itself, as snapshots are, not of the
// window: the same file whatever the window's size.
void WindowPresenter::saveScreenshot(const vga::VirtualScreen& screen) {
    std::string error;
    const std::filesystem::path folder = host_.pictureFolder();
    if (folder != screenshotFolder_) nextScreenshot_ = 1;
    screenshotFolder_ = folder;
    std::optional<display::ReservedFile> file = display::reserveScreenshot(folder, nextScreenshot_, error);
    if (file) {
        try {
            host_.writePng(screen, file->path);
            nextScreenshot_ = file->number + 1;
            window::setTitle(window_, plainTitle() + " - saved " + file->path.string());
            showNotice("Снимок экрана: " + file->path.string());
            return;
        } catch (const std::exception& e) {
            error = e.what();
            std::error_code ignored;
            std::filesystem::remove(file->path, ignored);
        }
    }
    std::fprintf(stderr, "varnplot: screenshot not saved: %s\n", error.c_str());
    window::setTitle(window_, plainTitle() + " - screenshot not saved");
    // From the desktop nobody reads the error output: the reason stands in
    // the window too.
    showNotice("Снимок экрана не сохранён: " + error);
}

// The module's one entry point (presenter_module.h).
Presenter* openWindow(const ModuleHost& host, char* error, std::size_t errorSize) {
    return presenterOrReason(
        [&] {
            auto presenter = std::make_unique<WindowPresenter>(host);
            if (std::optional<std::string> failure = presenter->open()) {
                presenter->shutDown();
                throw std::runtime_error(*failure);
            }
            return presenter;
        },
        error, errorSize);
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const PresenterModule varnplot_presenter_module{kModuleInterface, openWindow};
