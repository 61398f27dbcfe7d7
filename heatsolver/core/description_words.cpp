/*
 * Searches the constexpr word tables of the header from word to key and back, and joins a table's
 * words into a list for messages. A word must match exactly, letter case included; one that is in
 * no table gives nullopt, or an empty usage text. The views returned point into string literals,
 * so they stay valid for the whole run.
 */
#include "heatsolver/core/description_words.h"

#include <iterator>

namespace heatsolver {

namespace {

// "a, b, c JOINT d"
template <typename Words>
std::string ListOf(const Words& words, std::string_view lastJoint) {
    std::string text;
    const std::size_t count = std::size(words);
    std::size_t k = 0;
    for (const auto& w : words) {
        // The joint replaces the last comma: for the four edges with "or", k = 1 and 2 add commas
        // and k = 3 adds the joint, giving "top, bottom, left or right".
        if (k > 0) text += k + 1 == count ? " " + std::string(lastJoint) + " " : std::string(", ");
        text += w.word;
        ++k;
    }
    return text;
}

}  // namespace

std::optional<Key> RectangleKeyNamed(std::string_view word) {
    for (const KeyWord& k : kRectangleKeys)
        if (k.word == word) return k.key;
    return std::nullopt;
}

std::string_view WordOf(Key key) {
    for (const KeyWord& k : kRectangleKeys)
        if (k.key == key) return k.word;
    return "?";
}

std::string_view UsageOf(std::string_view word) {
    for (const KeyWord& k : kRectangleKeys)
        if (k.word == word) return k.usage;
    return "";
}

std::string RectangleKeyList() { return ListOf(kRectangleKeys, "and"); }

std::optional<GridKey> GridKeyNamed(std::string_view word) {
    for (const GridKeyWord& k : kGridKeys)
        if (k.word == word) return k.key;
    return std::nullopt;
}

std::string_view WordOf(GridKey key) {
    for (const GridKeyWord& k : kGridKeys)
        if (k.key == key) return k.word;
    return "?";
}

std::string GridKeyList() { return ListOf(kGridKeys, "and"); }

std::optional<Edge> EdgeNamed(std::string_view word) {
    for (const EdgeWord& e : kEdges)
        if (e.word == word) return e.edge;
    return std::nullopt;
}

std::string EdgeList(std::string_view lastJoint) { return ListOf(kEdges, lastJoint); }

}  // namespace heatsolver
