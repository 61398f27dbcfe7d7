// The words a description is written in, each named once: the keys of both
// forms (the rectangle form's with how its line is written), the edges, and
// the words within lines. The readers dispatch on these, the writer writes
// them, and the messages list them from here, so that none can name a word
// the others do not know.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "heatsolver/core/detail.h"

namespace heatsolver {

enum class Key { Title, Material, Environment, Rect, Boundary, Point, Window, Mesh, Flanking, Require };

struct KeyWord {
    Key key;
    std::string_view word;
    std::string_view usage;  // the line as it is written, for the messages
};

// The rectangle form's keys, in the order the writer writes their lines.
inline constexpr KeyWord kRectangleKeys[] = {
    {Key::Title, "title", "title TEXT (at most 80 characters)"},
    {Key::Material, "material",
     "material NAME CONDUCTIVITY [code N], or material NAME LIBRARY-NAME [code N]"},
    {Key::Environment, "environment",
     "environment NAME TEMPERATURE RESISTANCE [SURFACE-RESISTANCE] [code N]"},
    {Key::Rect, "rect", "rect PAINT X1 Y1 X2 Y2 [resistance R [R-SURFACE]] (corners in mm)"},
    {Key::Boundary, "boundary",
     "boundary EDGE [FROM TO] ENVIRONMENT [resistance R [R-SURFACE]], EDGE top, bottom, left or "
     "right, or adiabatic for the environment"},
    {Key::Point, "point", "point NAME X Y (in mm)"},
    {Key::Window, "window", "window X1 Y1 X2 Y2 [turn 90|180|270] [mirror] (corners in mm)"},
    {Key::Mesh, "mesh", "mesh SMALLEST GROWTH [LARGEST] (cells in mm)"},
    {Key::Flanking, "flanking", "flanking EDGE LENGTH [internal LENGTH] (the element's lengths in mm)"},
    {Key::Require, "require", "require frsi FACTOR (a temperature factor from 0 to 1)"},
};

std::optional<Key> RectangleKeyNamed(std::string_view word);
std::string_view WordOf(Key key);
// How the line of the key `word` is written; empty for a word that is no key.
std::string_view UsageOf(std::string_view word);
// "title, material, ... and require"
std::string RectangleKeyList();

enum class GridKey { Title, Outside, Inside, Cell, Grid };

struct GridKeyWord {
    GridKey key;
    std::string_view word;
};

inline constexpr GridKeyWord kGridKeys[] = {
    {GridKey::Title, "title"}, {GridKey::Outside, "outside"}, {GridKey::Inside, "inside"},
    {GridKey::Cell, "cell"},   {GridKey::Grid, "grid"},
};

std::optional<GridKey> GridKeyNamed(std::string_view word);
std::string_view WordOf(GridKey key);
// "title, outside, inside, cell and grid"
std::string GridKeyList();

struct EdgeWord {
    Edge edge;
    std::string_view word;
};

inline constexpr EdgeWord kEdges[] = {
    {Edge::Top, "top"}, {Edge::Bottom, "bottom"}, {Edge::Left, "left"}, {Edge::Right, "right"}};

std::optional<Edge> EdgeNamed(std::string_view word);
// "top, bottom, left and right", or with "or" as the last joint.
std::string EdgeList(std::string_view lastJoint);

// The words within lines.
inline constexpr std::string_view kCodeWord = "code";
inline constexpr std::string_view kAdiabaticWord = "adiabatic";
inline constexpr std::string_view kTurnWord = "turn";
inline constexpr std::string_view kMirrorWord = "mirror";
inline constexpr std::string_view kInternalWord = "internal";
inline constexpr std::string_view kResistanceWord = "resistance";
inline constexpr std::string_view kFrsiWord = "frsi";

}  // namespace heatsolver
