#include "heatsolver/core/description_writer.h"

#include "heatsolver/core/grid_form.h"
#include "heatsolver/core/numbers.h"

namespace heatsolver {

namespace {

std::string Number(double v) { return ShortestText(v); }

std::string Resistances(const std::optional<ResistanceOverride>& own) {
    if (!own) return "";
    std::string text = " resistance " + Number(own->resistance);
    if (own->surfaceResistance) text += " " + Number(*own->surfaceResistance);
    return text;
}

std::string Grid(const Detail& d) {
    const Environment& outside = d.environments.at(0);
    const Environment& inside = d.environments.at(1);
    std::string text = "title " + d.title + "\n";
    text += "outside " + Number(outside.temperature) + "\n";
    text += "inside " + Number(inside.temperature) + "\n";
    text += "cell " + Number(d.gridCell) + "\n";
    text += "grid\n";
    for (int j = 0; j < kGridCells; ++j)
        text += d.gridLetters.substr(static_cast<std::size_t>(j * kGridCells), kGridCells) + "\n";
    return text;
}

std::string Rectangles(const Detail& d) {
    std::string text = "title " + d.title + "\n";
    for (const Material& m : d.materials) {
        text += "material " + m.name;
        if (m.library.empty()) text += " " + Number(m.conductivity);
        else if (m.library != m.name) text += " " + m.library;
        text += " code " + std::to_string(m.code) + "\n";
    }
    for (const Environment& e : d.environments) {
        text += "environment " + e.name + " " + Number(e.temperature) + " " + Number(e.resistance);
        if (e.surfaceResistance) text += " " + Number(*e.surfaceResistance);
        text += " code " + std::to_string(e.code) + "\n";
    }
    for (const Rect& r : d.rects)
        text += "rect " + std::string(d.paintName(r.paint)) + " " + Number(r.x1) + " " + Number(r.y1) + " " +
                Number(r.x2) + " " + Number(r.y2) + Resistances(r.resistances) + "\n";
    for (const Stretch& s : d.stretches) {
        text += "boundary " + std::string(EdgeName(s.edge));
        if (!s.wholeEdge) text += " " + Number(s.from) + " " + Number(s.to);
        text += s.environment < 0 ? std::string(" adiabatic")
                                  : " " + d.environments.at(static_cast<std::size_t>(s.environment)).name;
        text += Resistances(s.resistances) + "\n";
    }
    for (const NamedPoint& p : d.points)
        text += "point " + p.name + " " + Number(p.x) + " " + Number(p.y) + "\n";
    if (d.window.given) {
        const Window& w = d.window;
        text += "window " + Number(w.x1) + " " + Number(w.y1) + " " + Number(w.x2) + " " + Number(w.y2);
        if (w.turn) text += " turn " + std::to_string(w.turn);
        if (w.mirror) text += " mirror";
        text += "\n";
    }
    if (d.mesh.given) {
        text += "mesh " + Number(d.mesh.smallest) + " " + Number(d.mesh.growth);
        if (d.mesh.largest) text += " " + Number(*d.mesh.largest);
        text += "\n";
    }
    for (const Flanking& f : d.flanking) {
        text += "flanking " + std::string(EdgeName(f.edge)) + " " + Number(f.length);
        if (f.internalLength) text += " internal " + Number(*f.internalLength);
        text += "\n";
    }
    if (d.requiredFactor) text += "require frsi " + Number(*d.requiredFactor) + "\n";
    return text;
}

}  // namespace

std::string WriteDescription(const Detail& d) { return d.form == Form::Grid ? Grid(d) : Rectangles(d); }

}  // namespace heatsolver
