/*
 * Cuts a stream of bytes into lines under fixed limits, and decodes UTF-8 so that columns can be
 * counted in characters. next() takes bytes from the buffer and calls fill() when it is used up,
 * so a line may be put together from several reads. Both limits are tested before a piece is
 * appended, which bounds the memory a line can take.
 */
#include "heatsolver/core/line_reader.h"

#include <algorithm>
#include <cstring>

#include "heatsolver/core/diagnostics.h"

namespace heatsolver {

std::size_t MemorySource::read(char* buffer, std::size_t size) {
    std::size_t n = std::min(size, bytes_.size());
    // A piece_ of 0 sets no limit of its own.
    if (piece_ > 0) n = std::min(n, piece_);
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
}

bool LineReader::fill() {
    // After a read of 0 bytes the source is not asked again, so further calls of next() keep
    // returning nothing.
    if (ended_) return false;
    begin_ = 0;
    end_ = source_.read(buffer_.data(), buffer_.size());
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

std::optional<std::string_view> LineReader::next() {
    line_text_.clear();
    bool any = false;
    for (;;) {
        if (begin_ == end_ && !fill()) break;
        // Tells an empty line from the end of the input: "a\n" is one line, "a\n\n" is two, and a
        // last line without a newline still counts.
        any = true;
        const char* start = buffer_.data() + begin_;
        const char* stop = buffer_.data() + end_;
        const char* newline = std::find(start, stop, '\n');
        const auto taken = static_cast<std::size_t>(newline - start);
        total_ += taken + (newline != stop ? 1 : 0);
        if (line_text_.size() + taken > kMaxLineBytes + 1) {  // +1: a CR before the LF
            ++line_;
            throw DescriptionError({line_, static_cast<int>(kMaxLineBytes) + 1},
                                   "the line is longer than " + std::to_string(kMaxLineBytes) +
                                       " bytes; break it up, a description needs no long lines");
        }
        if (total_ > kMaxTotalBytes) {
            ++line_;
            throw DescriptionError({line_, 1}, "the description is longer than " +
                                                   std::to_string(kMaxTotalBytes >> 20) +
                                                   " MiB; a detail needs far less");
        }
        line_text_.append(start, taken);
        begin_ += taken;
        if (newline != stop) {
            ++begin_;
            break;
        }
    }
    if (!any) return std::nullopt;
    ++line_;
    if (!line_text_.empty() && line_text_.back() == '\r') line_text_.pop_back();
    if (line_ == 1 && line_text_.starts_with("\xef\xbb\xbf")) line_text_.erase(0, 3);
    // The test in the loop lets 4097 bytes through for the sake of a CR. If the extra byte was
    // something else, the line is refused here.
    if (line_text_.size() > kMaxLineBytes)
        throw DescriptionError({line_, static_cast<int>(kMaxLineBytes) + 1},
                               "the line is longer than " + std::to_string(kMaxLineBytes) +
                                   " bytes; break it up, a description needs no long lines");
    // The view points into line_text_, so it holds only until the next call.
    return std::string_view(line_text_);
}

DecodedCharacter DecodeUtf8(std::string_view text) {
    if (text.empty()) return {};
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    if (b0 >= 0xc2 && b0 <= 0xdf) length = 2, code = b0 & 0x1fu, least = 0x80;
    else if (b0 >= 0xe0 && b0 <= 0xef) length = 3, code = b0 & 0x0fu, least = 0x800;
    else if (b0 >= 0xf0 && b0 <= 0xf4) length = 4, code = b0 & 0x07u, least = 0x10000;
    else return {};
    if (text.size() < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if ((b & 0xc0u) != 0x80u) return {};
        code = (code << 6) | (b & 0x3fu);
    }
    // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800. C3 A9 gives 3 * 64 +
    // 0x29 = 0xE9 and passes.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {};
    return {code, length};
}

int ColumnOf(std::string_view line, std::size_t offset) {
    int column = 1;
    std::size_t k = 0;
    while (k < offset && k < line.size()) {
        const DecodedCharacter c = DecodeUtf8(line.substr(k));
        // A byte that does not decode still advances by one, so the loop always ends.
        k += c.length > 0 ? c.length : 1;
        ++column;
    }
    return column;
}

}  // namespace heatsolver
