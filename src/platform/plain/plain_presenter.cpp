#include "plain_presenter.h"

#include <cstdio>
#include <string>
#include <vector>

#include "plain_keyboard.h"
#include "platform/io/file_output.h"
#include "platform/screen/screen_text.h"

namespace {

class PlainPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        show(screen);
        return keyboard_.readLine(line);
    }

    void finish(const vga::VirtualScreen& screen, int) override { show(screen); }

private:
    void show(const vga::VirtualScreen& screen) {
        if (lost_) return;  // reported once; the rest would only fail again
        const std::vector<std::string> lines = shownLines(screen);
        std::string page;
        std::size_t size = 0;
        for (const std::string& line : lines) size += line.size() + 1;
        page.reserve(size);
        for (const std::string& line : lines) (page += line) += '\n';
        if (page.empty()) return;
        if (shown_) std::fputs("\n", stdout);
        std::fputs(page.c_str(), stdout);
        shown_ = true;
        // A page that does not reach its reader is a failed run, not a quiet one.
        lost_ = true;
        flushStream(stdout, "standard output");
        lost_ = false;
    }

    PlainKeyboard keyboard_;
    bool shown_ = false;
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<Presenter> makePlainPresenter() { return std::make_unique<PlainPresenter>(); }
