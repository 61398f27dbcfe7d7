/*
 * Gives edges and paints their names and codes, a paint's kind choosing the list that its index
 * refers to.
 */
#include "heatsolver/core/detail.h"

namespace heatsolver {

std::string_view EdgeName(Edge edge) {
    switch (edge) {
    case Edge::Top: return "top";
    case Edge::Bottom: return "bottom";
    case Edge::Left: return "left";
    case Edge::Right: return "right";
    }
    return "?";
}

// The view refers to a string inside this detail and must not outlive it. An index beyond the list
// throws std::out_of_range.
std::string_view Detail::paintName(Paint p) const {
    const auto k = static_cast<std::size_t>(p.index);
    return p.kind == Paint::Kind::Material ? std::string_view(materials.at(k).name)
                                           : std::string_view(environments.at(k).name);
}

int Detail::paintCode(Paint p) const {
    const auto k = static_cast<std::size_t>(p.index);
    return p.kind == Paint::Kind::Material ? materials.at(k).code : environments.at(k).code;
}

}  // namespace heatsolver
