/*
 * Asks a terminal what pictures and pixel sizes it supports, and separates its replies from
 * whatever the user types meanwhile. The queries go out in one batch; each chunk read back is
 * appended to the held bytes, from which complete answers update the answer fields and everything
 * else moves to the typed text in its original order. An unfinished sequence stays held until more
 * bytes arrive or the wait ends, when it too is passed on as typing.
 */
#include "terminal_query.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <vector>

namespace term {

namespace {

// An answer longer than this is no answer of ours: the bytes are typing.
constexpr std::size_t kLongestAnswer = 256;

// The kitty query: a 1x1 picture that is checked but never stored or shown.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Text area and cell size in pixels, the largest sixel picture, and the
// device attributes.
constexpr std::string_view kOtherQueries = "\x1b[14t\x1b[16t\x1b[?2;1;0S\x1b[c";

// Keeps one entry per field, so callers can rely on positions: "6;;10" gives 6, -1, 10, and an
// empty string gives a single -1. Overflowing or partly numeric fields also become -1.
std::vector<int> numbers(std::string_view parameters) {
    std::vector<int> out;
    std::size_t i = 0;
    while (i <= parameters.size()) {
        const std::size_t end = std::min(parameters.find(';', i), parameters.size());
        int value = 0;
        const auto [p, ec] = std::from_chars(parameters.data() + i, parameters.data() + end, value);
        out.push_back(ec == std::errc() && p == parameters.data() + end && value >= 0 ? value : -1);
        i = end + 1;
    }
    return out;
}

// Pixel sizes beyond any screen are taken for unknown.
int plausible(int pixels) { return pixels > 0 && pixels <= 65535 ? pixels : 0; }

}  // namespace

std::string terminalQueries(bool kitty) {
    std::string out;
    if (kitty) out += kKittyQuery;
    // The device attributes request stays last: terminals reply in order, so its answer means the
    // earlier queries have been answered or ignored.
    out += kOtherQueries;
    return out;
}

void AnswerParser::feed(std::string_view bytes) {
    held_.append(bytes);
    parse();
}

void AnswerParser::finish() {
    typed_ += held_;
    held_.clear();
}

// Judges the sequence at the start of `s`, which begins with ESC: -1 means more bytes are needed,
// 0 that it is no answer, and a positive value is the length to remove. Recognised answers are
// recorded on the way.
long AnswerParser::answerAt(std::string_view s) {
    if (s.size() < 2) return -1;
    if (s[1] == '_') {
        // APC ... ST: the kitty answer "G<keys>;OK" or an error.
        const std::size_t end = s.find("\x1b\\", 2);
        if (end == std::string_view::npos) return s.size() < kLongestAnswer ? -1 : 0;
        const std::string_view body = s.substr(2, end - 2);
        if (!body.starts_with('G')) return 0;
        const std::size_t semicolon = body.find(';');
        if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK") answers_.kitty = true;
        return static_cast<long>(end + 2);
    }
    if (s[1] != '[') return 0;
    std::size_t i = 2;
    // Stops at the final byte: for ESC "[6;20;10t" that is the t at index 9, so the length is 10.
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 &&
           static_cast<unsigned char>(s[i]) <= 0x3F)
        ++i;
    if (i == s.size()) return s.size() < kLongestAnswer ? -1 : 0;
    const char final = s[i];
    const std::string_view parameters = s.substr(2, i - 2);
    const long length = static_cast<long>(i + 1);
    if (final == 'c' && parameters.starts_with('?')) {
        answers_.deviceAttributes = true;
        const std::vector<int> attributes = numbers(parameters.substr(1));
        // The first number is the terminal's class, not a feature, so the search starts at the
        // second: "?62;4c" reports sixel.
        for (std::size_t k = 1; k < attributes.size(); ++k)
            if (attributes[k] == 4) answers_.sixel = true;
        return length;
    }
    if (final == 't') {
        const std::vector<int> v = numbers(parameters);
        // Height comes before width: "6;20;10t" is a cell 20 high and 10 wide.
        if (v.size() != 3 || (v[0] != 4 && v[0] != 6)) return 0;
        if (plausible(v[1]) == 0 || plausible(v[2]) == 0) return length;  // an answer, but of nothing usable
        if (v[0] == 4) {
            answers_.windowHeight = plausible(v[1]);
            answers_.windowWidth = plausible(v[2]);
        } else {
            answers_.cellHeight = plausible(v[1]);
            answers_.cellWidth = plausible(v[2]);
        }
        return length;
    }
    if (final == 'S' && parameters.starts_with('?')) {
        const std::vector<int> v = numbers(parameters.substr(1));
        if (v.size() != 4 || v[0] != 2) return 0;
        // A nonzero status is a refusal: the reply is still consumed, but the limits keep their
        // earlier values.
        if (v[1] == 0 && plausible(v[2]) > 0 && plausible(v[3]) > 0) {
            answers_.sixelMaxWidth = plausible(v[2]);
            answers_.sixelMaxHeight = plausible(v[3]);
        }
        return length;
    }
    return 0;
}

void AnswerParser::parse() {
    std::size_t i = 0;
    while (i < held_.size()) {
        if (held_[i] != '\x1b') {
            typed_ += held_[i++];
            continue;
        }
        const long n = answerAt(std::string_view(held_).substr(i));
        if (n < 0) break;  // wait for the rest
        if (n == 0) {
            // A key's own sequence (an arrow key, Alt and a letter): typing,
            // whole, so that the key decoder can swallow it.
            typed_ += held_[i++];
            continue;
        }
        i += static_cast<std::size_t>(n);
    }
    // What remains is empty or starts with the ESC of an incomplete sequence, so the next feed
    // resumes there.
    held_.erase(0, i);
}

AnswerParser askTerminal(int inputFd, int outputFd, bool kitty, int timeoutMs) {
    AnswerParser parser;
    const std::string queries = terminalQueries(kitty);
    std::size_t sent = 0;
    while (sent < queries.size()) {
        const ssize_t n = ::write(outputFd, queries.data() + sent, queries.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return parser;
        sent += static_cast<std::size_t>(n);
    }
    using Clock = std::chrono::steady_clock;
    // One deadline covers all the replies; each pass polls only for the time left, so
    // interruptions and trickling input cannot extend it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!parser.complete()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd fd{inputFd, POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(inputFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // Without this, a lone ESC or half a key sequence still held at the deadline would be missing
    // from the typed text.
    parser.finish();
    return parser;
}

}  // namespace term
