// What a description can say that reads and solves and yet is most likely
// a mistake, each told as a warning that says what to write instead: a
// detail written in metres, the air of one environment in a cavity of its
// own, a cut-off plane too near the junction, a flanking length that does
// not fit the model's own element.
#pragma once

#include <string>
#include <vector>

#include "heatsolver/core/conduction.h"
#include "heatsolver/core/evaluation.h"

namespace heatsolver {

struct Warning {
    Location where;  // line 0: the detail as a whole
    std::string text;
};

// A detail whose box is smaller than this (mm) both ways is no building
// detail: most likely its coordinates were written in metres.
inline constexpr double kSmallestDetail = 20.0;

// The cut-off planes of EN ISO 10211: at least max(1 m, 3 times the
// flanking element's thickness) from the central element.
inline constexpr double kCutOffDistance = 1000.0;  // mm
inline constexpr double kCutOffThicknesses = 3.0;

std::vector<Warning> DetailWarnings(const Conduction& heat);

// The flanking element as the model holds it: how far its layers run
// undisturbed from the cut-off edge before they meet the junction (the
// central element), and how far the model reaches from that edge to the
// other side, mm. `undisturbed` is the whole reach when nothing disturbs
// the layers (a plain wall: no junction).
struct FlankingReach {
    double undisturbed = 0.0;
    double whole = 0.0;
    bool junction = false;
};
FlankingReach ReachOf(const Conduction& heat, const Flanking& flanking, const FlankingElement& element);

std::vector<Warning> FlankingWarnings(const Conduction& heat, const Flanking& flanking,
                                      const FlankingElement& element);

}  // namespace heatsolver
