#include "heatsolver/core/description_reader.h"

#include <memory>
#include <vector>

#include "heatsolver/core/grid_form.h"
#include "heatsolver/core/rectangle_form.h"
#include "heatsolver/core/tokens.h"

namespace heatsolver {

std::string ReadTitle(std::string_view line, int number, Location& where) {
    std::size_t offset = 0;
    TrimBlanks(line, &offset);
    offset += 5;  // "title"
    std::size_t start = 0;
    const std::string_view title = TrimBlanks(line.substr(offset), &start);
    start += offset;
    where = {number, ColumnOf(line, start)};
    // The title becomes the field file's first line, which the plot reads
    // as code-page text: plain ASCII is the same in every code page.
    RequirePrintableAscii(line, start, title.size(), number,
                          "in the title, which the field file holds in ASCII");
    if (title.size() > 80)
        throw DescriptionError(
            {number, ColumnOf(line, start + 80)},
            "the title is longer than 80 characters; the field file's first line holds 80");
    return std::string(title);
}

Detail ReadDetail(ByteSource& source) {
    LineReader reader(source);
    std::unique_ptr<FormParser> parser;
    // Until the first key that tells the form, the title lines wait here.
    std::vector<std::pair<int, std::string>> waiting;
    while (const std::optional<std::string_view> text = reader.next()) {
        const int number = reader.lineNumber();
        if (!parser) {
            const std::string_view word = FirstWord(*text);
            if (word.empty() || word.front() == '#') continue;
            if (word == "title") {
                waiting.emplace_back(number, std::string(*text));
                if (waiting.size() == 1) continue;
                // Twice is a fault in either form; the rectangle form says so.
                parser = MakeRectangleFormParser();
            } else {
                parser = IsGridFormKey(word) ? MakeGridFormParser() : MakeRectangleFormParser();
            }
            for (const auto& [n, line] : waiting) parser->line(n, line);
            if (word == "title") continue;
        }
        parser->line(number, *text);
    }
    if (!parser) {
        parser = MakeRectangleFormParser();
        for (const auto& [n, line] : waiting) parser->line(n, line);
    }
    return parser->finish(reader.lineAfterEnd());
}

Detail ReadDetailText(std::string_view text) {
    MemorySource source(text);
    return ReadDetail(source);
}

}  // namespace heatsolver
