/*
 * Resolves edges and paints to their names and codes, and compares two details regardless of where
 * their parts were written. The comparison clears the locations in copies and then uses the
 * defaulted operator==, so values and the order of parts still count.
 */
#include "heatsolver/core/detail.h"

#include "heatsolver/core/description_words.h"

namespace heatsolver {

std::string_view EdgeName(Edge edge) {
    for (const EdgeWord& e : kEdges)
        if (e.edge == edge) return e.word;
    return "?";
}

namespace {

// Where each part was written: what two details that read alike differ in.
Detail WithoutLocations(Detail d) {
    // A new part that carries a Location has to be cleared here too, or the same detail read from
    // differently laid out text would compare unequal.
    d.titleWhere = d.requireWhere = d.window.where = d.mesh.where = {};
    for (Material& m : d.materials) m.where = {};
    for (Environment& e : d.environments) e.where = {};
    for (Rect& r : d.rects) r.where = {};
    for (Stretch& s : d.stretches) s.where = {};
    for (NamedPoint& p : d.points) p.where = {};
    for (Flanking& f : d.flanking) f.where = {};
    return d;
}

}  // namespace

bool SameDetail(const Detail& a, const Detail& b) { return WithoutLocations(a) == WithoutLocations(b); }

// The view points into this detail's own strings, so it must not outlive the detail or a change to
// that name.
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
