/*
 * Turns a detail back into description text, as a letter grid or as rectangle-form lines,
 * depending on the detail's `form`. Both builders append to one string and share a rule for
 * blanks: `Word` ends with a space, while optional parts such as `Resistances` and `Code` start
 * with one. An option that is absent therefore leaves no stray blank behind.
 */
#include "heatsolver/core/description_writer.h"

#include "heatsolver/core/description_words.h"
#include "heatsolver/core/grid_form.h"
#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

std::string Number(double v) { return ShortestText(v); }

// A line's key, or a word within it, with the space that follows.
std::string Word(Key key) { return std::string(WordOf(key)) + " "; }
std::string Word(GridKey key) { return std::string(WordOf(key)) + " "; }
std::string Word(std::string_view word) { return std::string(word) + " "; }

std::string Resistances(const std::optional<ResistanceOverride>& own) {
    if (!own) return "";
    std::string text = " " + Word(kResistanceWord) + Number(own->resistance);
    if (own->surfaceResistance) text += " " + Number(*own->surfaceResistance);
    return text;
}

std::string Code(int code) { return " " + Word(kCodeWord) + std::to_string(code); }

std::string Grid(const Detail& d) {
    // Environment 0 is written as the outside and 1 as the inside; `at` throws std::out_of_range
    // if there are fewer than two.
    const Environment& outside = d.environments.at(0);
    const Environment& inside = d.environments.at(1);
    std::string text = Word(GridKey::Title) + d.title + "\n";
    text += Word(GridKey::Outside) + Number(outside.temperature) + "\n";
    text += Word(GridKey::Inside) + Number(inside.temperature) + "\n";
    text += Word(GridKey::Cell) + Number(d.gridCell) + "\n";
    text += std::string(WordOf(GridKey::Grid)) + "\n";
    // The letters are stored row after row without breaks, so at 20 cells a row, j = 2 starts at
    // letter 40.
    for (int j = 0; j < kGridCells; ++j)
        text += d.gridLetters.substr(static_cast<std::size_t>(j * kGridCells), kGridCells) + "\n";
    return text;
}

std::string Rectangles(const Detail& d) {
    std::string text = Word(Key::Title) + d.title + "\n";
    for (const Material& m : d.materials) {
        text += Word(Key::Material) + m.name;
        // A conductivity is written only for a material that has no library entry. Where the
        // library name equals the material's own name, neither follows, and the line is just the
        // name and its code.
        if (m.library.empty()) text += " " + Number(m.conductivity);
        else if (m.library != m.name) text += " " + m.library;
        text += Code(m.code) + "\n";
    }
    for (const Environment& e : d.environments) {
        text += Word(Key::Environment) + e.name + " " + Number(e.temperature) + " " + Number(e.resistance);
        if (e.surfaceResistance) text += " " + Number(*e.surfaceResistance);
        text += Code(e.code) + "\n";
    }
    // Stored order is painting order, so sorting these lines would change which paint ends up on
    // top where rectangles overlap.
    for (const Rect& r : d.rects)
        text += Word(Key::Rect) + std::string(d.paintName(r.paint)) + " " + Number(r.x1) + " " +
                Number(r.y1) + " " + Number(r.x2) + " " + Number(r.y2) + Resistances(r.resistances) + "\n";
    for (const Stretch& s : d.stretches) {
        text += Word(Key::Boundary) + std::string(EdgeName(s.edge));
        if (!s.wholeEdge) text += " " + Number(s.from) + " " + Number(s.to);
        // Adiabatic is stored as a negative index, which must be caught before the lookup, where
        // `at` would throw.
        text += " " + (s.environment < 0 ? std::string(kAdiabaticWord)
                                         : d.environments.at(static_cast<std::size_t>(s.environment)).name);
        text += Resistances(s.resistances) + "\n";
    }
    for (const NamedPoint& p : d.points)
        text += Word(Key::Point) + p.name + " " + Number(p.x) + " " + Number(p.y) + "\n";
    // The window's fields are filled in even when none was given, so `given` decides here, not the
    // values; otherwise a default would come back as an explicit setting.
    if (d.window.given) {
        const Window& w = d.window;
        text +=
            Word(Key::Window) + Number(w.x1) + " " + Number(w.y1) + " " + Number(w.x2) + " " + Number(w.y2);
        if (w.turn) text += " " + Word(kTurnWord) + std::to_string(w.turn);
        if (w.mirror) text += " " + std::string(kMirrorWord);
        text += "\n";
    }
    if (d.mesh.given) {
        text += Word(Key::Mesh) + Number(d.mesh.smallest) + " " + Number(d.mesh.growth);
        if (d.mesh.largest) text += " " + Number(*d.mesh.largest);
        text += "\n";
    }
    for (const Flanking& f : d.flanking) {
        text += Word(Key::Flanking) + std::string(EdgeName(f.edge)) + " " + Number(f.length);
        if (f.internalLength) text += " " + Word(kInternalWord) + Number(*f.internalLength);
        text += "\n";
    }
    if (d.requiredFactor) text += Word(Key::Require) + Word(kFrsiWord) + Number(*d.requiredFactor) + "\n";
    return text;
}

}  // namespace

std::string WriteDescription(const Detail& d) { return d.form == Form::Grid ? Grid(d) : Rectangles(d); }

}  // namespace heatsolver
