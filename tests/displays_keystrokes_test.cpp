// The same keystrokes give the same answers on every display: each display's
// own way of reading keys (the plain display's standard input, the terminal's
// key decoding, the window's events, the page's keys) types them into the
// line that ReadInteger reads, and what is echoed is what is read.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/run_program.h"
#include "fuzz/run_scope.h"
#include "platform/hub/platform.h"
#include "platform/io/console.h"
#include "platform/io/line_editor.h"
#include "platform/plain/plain_presenter.h"
#include "platform/process/program_exit.h"
#include "platform/screen/cp866.h"
#include "platform/screen/vga_screen.h"
#include "platform/terminal/key_reader.h"
#include "platform/web/page_keys.h"
#include "platform/window/window_keys.h"

namespace {

// What a person does at the keyboard.
struct Keystroke {
    enum class Kind { Text, Enter, Backspace, CtrlC, CtrlD } kind = Kind::Text;
    std::string text;  // Text: UTF-8, or bytes that are not
};
Keystroke text(std::string utf8) { return {Keystroke::Kind::Text, std::move(utf8)}; }
const Keystroke kEnter{Keystroke::Kind::Enter, {}};
const Keystroke kBackspace{Keystroke::Kind::Backspace, {}};
const Keystroke kCtrlC{Keystroke::Kind::CtrlC, {}};
const Keystroke kCtrlD{Keystroke::Kind::CtrlD, {}};

using Keystrokes = std::vector<Keystroke>;

// Each display's input path, fed keystrokes as that display receives them.
// A display that has no such key (a pipe has no Backspace) says so.
class KeyboardOf : public Presenter {
public:
    virtual const char* name() const = 0;
    virtual bool has(Keystroke::Kind kind) const = 0;
    void finish(const vga::VirtualScreen&, int) override {}
};

// The terminal: the bytes it sends, decoded and handed to the line as the
// terminal presenter does.
class TerminalKeyboard final : public KeyboardOf {
public:
    explicit TerminalKeyboard(const Keystrokes& keys) {
        for (const Keystroke& key : keys) {
            std::string bytes;
            switch (key.kind) {
            case Keystroke::Kind::Text: bytes = key.text; break;
            case Keystroke::Kind::Enter: bytes = "\r"; break;
            case Keystroke::Kind::Backspace: bytes = "\x7f"; break;
            case Keystroke::Kind::CtrlC: bytes = "\x03"; break;
            case Keystroke::Kind::CtrlD: bytes = "\x04"; break;
            }
            std::vector<term::Key> decoded;
            decoder_.feed(bytes, decoded);
            pending_.insert(pending_.end(), decoded.begin(), decoded.end());
        }
    }
    const char* name() const override { return "terminal"; }
    bool has(Keystroke::Kind) const override { return true; }
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        return term::handKeysOn(
                   pending_, [&](LineKey key) { return line.press(key); }, [](const term::Key&) {})
            .value_or(LineEnd::EndOfInput);
    }

private:
    term::KeyDecoder decoder_;
    std::deque<term::Key> pending_;
};

// The window: text input events for what the layout typed, key presses for
// the rest.
class WindowKeyboard final : public KeyboardOf {
public:
    explicit WindowKeyboard(const Keystrokes& keys) : keys_(keys.begin(), keys.end()) {}
    const char* name() const override { return "window"; }
    bool has(Keystroke::Kind kind) const override { return kind != Keystroke::Kind::CtrlD; }
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        while (!keys_.empty()) {
            const SDL_Event event = eventOf(keys_.front());
            keys_.pop_front();
            for (const LineKey& key : window::lineKeysOf(event))
                if (const std::optional<LineEnd> end = line.press(key)) return *end;
        }
        return LineEnd::EndOfInput;
    }

private:
    static SDL_Event eventOf(const Keystroke& key) {
        SDL_Event event{};
        if (key.kind == Keystroke::Kind::Text) {
            event.type = SDL_TEXTINPUT;
            std::strncpy(event.text.text, key.text.c_str(), sizeof event.text.text - 1);
            return event;
        }
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key.kind == Keystroke::Kind::Enter ? SDLK_RETURN : SDLK_BACKSPACE;
        if (key.kind == Keystroke::Kind::CtrlC) {
            event.key.keysym.sym = SDLK_c;
            event.key.keysym.scancode = SDL_SCANCODE_C;
            event.key.keysym.mod = KMOD_LCTRL;
        }
        return event;
    }
    std::deque<Keystroke> keys_;
};

// The page: one key a character, ENTER and Backspace by name. Its interrupt
// is the page starting another run, not a key.
class PageKeyboard final : public KeyboardOf {
public:
    explicit PageKeyboard(const Keystrokes& keys) {
        for (const Keystroke& key : keys) {
            if (key.kind == Keystroke::Kind::Enter) keys_.push_back({web::Key::Enter, {}});
            if (key.kind == Keystroke::Kind::Backspace) keys_.push_back({web::Key::Backspace, {}});
            if (key.kind != Keystroke::Kind::Text) continue;
            for (std::string_view rest = key.text; !rest.empty();) {
                const std::size_t length = cp866::nextUtf8(rest).length;
                keys_.push_back({web::Key::Text, std::string(rest.substr(0, length))});
                rest.remove_prefix(length);
            }
        }
    }
    const char* name() const override { return "web page"; }
    bool has(Keystroke::Kind kind) const override {
        return kind != Keystroke::Kind::CtrlC && kind != Keystroke::Kind::CtrlD;
    }
    LineEnd readLine(vga::VirtualScreen&, LineEditor& line) override {
        while (!keys_.empty()) {
            const web::Key key = keys_.front();
            keys_.pop_front();
            for (const LineKey& lineKey : web::lineKeys(key))
                if (const std::optional<LineEnd> end = line.press(lineKey)) return *end;
        }
        return LineEnd::EndOfInput;
    }

private:
    std::deque<web::Key> keys_;
};

// The plain display itself, reading standard input: lines of text.
class PlainKeyboard final : public KeyboardOf {
public:
    explicit PlainKeyboard(const Keystrokes& keys) : input_(bytesOf(keys)) {}
    const char* name() const override { return "plain display"; }
    bool has(Keystroke::Kind kind) const override {
        return kind == Keystroke::Kind::Text || kind == Keystroke::Kind::Enter;
    }
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        const fuzz::OutputCaptured pages;  // what it prints before it reads
        return presenter_->readLine(screen, line);
    }

private:
    static std::string bytesOf(const Keystrokes& keys) {
        std::string bytes;
        for (const Keystroke& key : keys) bytes += key.kind == Keystroke::Kind::Enter ? "\n" : key.text;
        return bytes;
    }
    fuzz::StandardInputFrom input_;
    std::unique_ptr<Presenter> presenter_ = makePlainPresenter();
};

// Hands each wait to a display's keyboard and keeps what the line read and
// what its row of the screen showed.
class Recording final : public Presenter {
public:
    explicit Recording(KeyboardOf& keyboard) : keyboard_(keyboard) {}
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        const int row = screen.cursorRow();
        read.clear();
        line.copyInto(&read);
        const LineEnd end = keyboard_.readLine(screen, line);
        line.copyInto(nullptr);
        echoed.clear();
        for (const vga::Cell& cell : screen.row(row)) echoed.push_back(static_cast<char>(cell.byte));
        echoed.erase(echoed.find_last_not_of(' ') + 1);
        return end;
    }
    void finish(const vga::VirtualScreen&, int) override {}

    std::string read, echoed;  // of the last line

private:
    KeyboardOf& keyboard_;
};

// ReadInteger's answer: the value, or how the run ended.
std::string answerOf(KeyboardOf& keyboard, std::string& read, std::string& echoed) {
    StartFreshRun();
    auto recording = std::make_unique<Recording>(keyboard);
    Recording& kept = *recording;
    Platform::instance().setPresenter(std::move(recording));
    std::string answer;
    try {
        std::int32_t variable = -1;
        ReadInteger(variable);
        answer = std::to_string(variable);
    } catch (const ProgramExit& end) {
        if (end.status == kExitInterrupted) answer = "interrupted";
        else answer = end.errorReport.substr(1, end.errorReport.find(':') - 1);
    }
    read = kept.read;
    echoed = kept.echoed;
    StartFreshRun();
    return answer;
}

struct Case {
    const char* name;
    Keystrokes keys;
    std::string read;  // the CP866 bytes of the last line, as echoed
    std::string answer;
};

TEST(Keystrokes, GiveTheSameAnswerOnEveryDisplayAndWhatIsEchoedIsWhatIsRead) {
    const std::string lacks = "\xC3\xA9";  // é, which CP866 lacks
    // clang-format off
    const Case cases[] = {
        {"digits",                             {text("12"), kEnter},                     "12", "12"},
        {"a character the code page lacks",    {text(lacks + "1"), kEnter},              "1", "1"},
        {"the euro sign and an emoji",         {text("\xE2\x82\xAC" "5\xF0\x9F\x98\x80"), kEnter}, "5", "5"},
        {"a Cyrillic letter is typed",         {text("\xD0\x99" "1"), kEnter},           "\x89" "1", "run-time error F1003"},
        {"an overlong 1 is no digit",          {text("\xC0\xB1" "2"), kEnter},           "2", "2"},
        {"a sequence cut short",               {text("\xE2\x94" "7"), kEnter},           "7", "7"},
        {"a surrogate",                        {text("3\xED\xA0\x80"), kEnter},          "3", "3"},
        {"control characters",                 {text("1\x01" "2\x02"), kEnter},          "12", "12"},
        {"a tab is a blank",                   {text("1\t2"), kEnter},                   "1\t2", "1"},
        {"a blank line first",                 {kEnter, text("8"), kEnter},              "8", "8"},
        {"a letter is no integer",             {text("x1"), kEnter},                     "x1", "run-time error F1003"},
        {"Backspace",                          {text("12"), kBackspace, text("3"), kEnter}, "13", "13"},
        {"Backspace after a dropped character", {text("1" + lacks), kBackspace, text("2"), kEnter}, "2", "2"},
        {"Backspace on an empty line",         {kBackspace, text("4"), kEnter},          "4", "4"},
        {"Ctrl-C",                             {text("5"), kCtrlC},                      "5", "interrupted"},
        {"Ctrl-D on an empty line",            {kCtrlD},                                 "", "run-time error F1002"},
        {"Ctrl-D on a typed line",             {text("4"), kCtrlD, kEnter},              "4", "4"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<KeyboardOf>> keyboards;
        keyboards.push_back(std::make_unique<PlainKeyboard>(c.keys));
        keyboards.push_back(std::make_unique<TerminalKeyboard>(c.keys));
        keyboards.push_back(std::make_unique<WindowKeyboard>(c.keys));
        keyboards.push_back(std::make_unique<PageKeyboard>(c.keys));
        int tried = 0;
        for (auto& keyboard : keyboards) {
            bool has = true;
            for (const Keystroke& key : c.keys) has = has && keyboard->has(key.kind);
            if (!has) continue;
            ++tried;
            std::string read, echoed;
            EXPECT_EQ(answerOf(*keyboard, read, echoed), c.answer)
                << c.name << " on the " << keyboard->name();
            EXPECT_EQ(read, c.read) << c.name << " on the " << keyboard->name();
            EXPECT_EQ(echoed, c.read) << c.name << " on the " << keyboard->name();
        }
        EXPECT_GE(tried, 1) << c.name;
    }
}

}  // namespace
