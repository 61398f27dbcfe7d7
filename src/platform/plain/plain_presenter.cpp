#include "plain_presenter.h"

#include <cstdio>
#include <string>

#include "platform/cp866.h"
#include "platform/page_text.h"

namespace {

class PlainPresenter final : public Presenter {
public:
    LineEnd readLine(vga::VirtualScreen& screen, LineEditor& line) override {
        show(screen);
        std::string bytes;
        int ch;
        bool any = false;
        while ((ch = std::getchar()) != EOF) {
            any = true;
            if (ch == '\n') break;
            bytes.push_back(static_cast<char>(ch));
        }
        if (!any) return LineEnd::EndOfInput;
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        for (std::size_t i = 0; i < bytes.size();) {
            const int byte = cp866::fromUnicode(cp866::decodeUtf8(bytes, i));
            line.type(static_cast<std::uint8_t>(byte < 0 ? '?' : byte));
        }
        return LineEnd::Enter;
    }

    void finish(const vga::VirtualScreen& screen, int) override {
        show(screen);
        std::fflush(stdout);
    }

private:
    void show(const vga::VirtualScreen& screen) {
        std::string page;
        for (const std::string& line : shownLines(screen)) page += line + '\n';
        if (page.empty()) return;
        if (shown_) std::fputs("\n", stdout);
        std::fputs(page.c_str(), stdout);
        std::fflush(stdout);
        shown_ = true;
    }

    bool shown_ = false;
};

}  // namespace

std::unique_ptr<Presenter> makePlainPresenter() { return std::make_unique<PlainPresenter>(); }
