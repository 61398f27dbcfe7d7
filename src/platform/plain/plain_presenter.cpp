#include "plain_presenter.h"

#include <cstdio>
#include <string>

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
        // Kept from page to page, so that a page costs no allocation.
        page_.clear();
        appendShownPage(screen, page_);
        if (page_.empty()) return;
        if (shown_) std::fputs("\n", stdout);
        std::fputs(page_.c_str(), stdout);
        shown_ = true;
        // A page that does not reach its reader is a failed run, not a quiet one.
        lost_ = true;
        flushStream(stdout, "standard output");
        lost_ = false;
    }

    PlainKeyboard keyboard_;
    std::string page_;
    bool shown_ = false;
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<Presenter> makePlainPresenter() { return std::make_unique<PlainPresenter>(); }
