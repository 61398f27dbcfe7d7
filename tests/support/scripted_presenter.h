// A presenter for tests: answers each keyboard wait with the next scripted
// line (CP866 bytes) and records a copy of the screen at every wait.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/hub/presenter.h"
#include "platform/screen/vga_screen.h"

class ScriptedPresenter : public Presenter {
public:
    explicit ScriptedPresenter(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        screensAtWaits.push_back(screen);
        if (next_ >= lines_.size()) return LineEnd::EndOfInput;
        for (char c : lines_[next_++]) line.type(static_cast<std::uint8_t>(c));
        return LineEnd::Enter;
    }
    void finish(const vga::VirtualScreen& screen, int status) override {
        finalScreen = screen;
        finishedWith = status;
    }

    std::vector<vga::VirtualScreen> screensAtWaits;
    vga::VirtualScreen finalScreen;
    int finishedWith = -1;

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};
