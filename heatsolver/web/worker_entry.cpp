// The calculation as the page's worker calls it: a description's text in,
// one JSON object out, with what varn-heatsolver would write and print for
// the same description (the field file, the --json report, the --report
// text, and each message with its line and column).
//
// The page has no files, no signals and no command line, so the entry
// points take the text itself and hand everything back; the reading, the
// limits, the calculation and the reports are the library's, as the
// program calls them.

#include <emscripten/emscripten.h>

#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "heatsolver/core/calculation.h"
#include "heatsolver/core/description_reader.h"
#include "heatsolver/core/diagnostics.h"
#include "heatsolver/core/mesh.h"
#include "heatsolver/core/report.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace heatsolver;

// The name the messages give the description, as if it had been read from
// the file the page offers for download.
constexpr std::string_view kDescriptionName = "detail.txt";

Json Message(std::string_view severity, Location where, const std::string& text) {
    // As the program prints it: with the place when there is one.
    std::string native(kDescriptionName);
    if (where.line > 0) native += ":" + std::to_string(where.line) + ":" + std::to_string(where.column);
    native += ": ";
    if (severity == "warning") native += "warning: ";
    native += Printable(text);
    return {{"severity", severity},
            {"line", where.line},
            {"column", where.column},
            {"text", Printable(text)},
            {"native", native}};
}

Json Refusal(Location where, const std::string& text) {
    return {{"ok", false}, {"messages", Json::array({Message("error", where, text)})}};
}

std::string PaintKind(Paint p) { return p.kind == Paint::Kind::Material ? "material" : "environment"; }

Json Geometry(const Detail& d, const Mesh& mesh) {
    Json materials = Json::array();
    for (const Material& m : d.materials)
        materials.push_back({{"name", m.name},
                             {"conductivity", m.conductivity},
                             {"code", m.code},
                             {"library", m.library},
                             {"line", m.where.line}});
    Json environments = Json::array();
    for (const Environment& e : d.environments)
        environments.push_back(
            {{"name", e.name},
             {"temperature", e.temperature},
             {"resistance", e.resistance},
             {"surface_resistance", e.surfaceResistance ? Json(*e.surfaceResistance) : Json()},
             {"code", e.code},
             {"line", e.where.line}});
    Json rects = Json::array();
    for (const Rect& r : d.rects)
        rects.push_back(
            {{"paint",
              {{"kind", PaintKind(r.paint)}, {"index", r.paint.index}, {"name", d.paintName(r.paint)}}},
             {"x1", r.x1},
             {"y1", r.y1},
             {"x2", r.x2},
             {"y2", r.y2},
             {"line", r.where.line}});
    Json stretches = Json::array();
    for (const Stretch& s : d.stretches)
        stretches.push_back(
            {{"edge", EdgeName(s.edge)},
             {"whole", s.wholeEdge},
             {"from", s.from},
             {"to", s.to},
             {"environment", s.environment < 0
                                 ? Json()
                                 : Json(d.environments.at(static_cast<std::size_t>(s.environment)).name)},
             {"line", s.where.line}});
    Json points = Json::array();
    for (const NamedPoint& p : d.points)
        points.push_back({{"name", p.name}, {"x", p.x}, {"y", p.y}, {"line", p.where.line}});
    Json flanking = Json::array();
    for (const Flanking& f : d.flanking)
        flanking.push_back({{"edge", EdgeName(f.edge)}, {"length", f.length}, {"line", f.where.line}});
    const Window& w = d.window;
    return {{"form", d.form == Form::Grid ? "grid" : "rectangles"},
            {"title", d.title},
            {"domain", {{"xmin", d.xmin}, {"xmax", d.xmax}, {"ymin", d.ymin}, {"ymax", d.ymax}}},
            {"materials", materials},
            {"environments", environments},
            {"rects", rects},
            {"stretches", stretches},
            {"points", points},
            {"window",
             {{"given", w.given},
              {"x1", w.x1},
              {"y1", w.y1},
              {"x2", w.x2},
              {"y2", w.y2},
              {"turn", w.turn},
              {"mirror", w.mirror},
              {"line", w.where.line}}},
            {"flanking", flanking},
            {"mesh", {{"columns", mesh.nx()}, {"rows", mesh.ny()}}}};
}

// What each call hands back stays alive until the next call.
std::string answer;

const char* Answer(const Json& j) {
    // A description's bytes that are not UTF-8 reach here only through
    // Printable, so the dump cannot fail; replace keeps it so regardless.
    answer = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return answer.c_str();
}

// Runs `work` with every failure turned into the program's own message.
template <class Work>
const char* Answered(Work work) {
    try {
        return Answer(work());
    } catch (const DescriptionError& e) {
        return Answer(Refusal(e.where(), e.what()));
    } catch (const std::bad_alloc&) {
        return Answer(Refusal({}, "not enough memory for the calculation"));
    } catch (const std::exception& e) { return Answer(Refusal({}, e.what())); }
}

// The description's bytes as the worker wrote them into memory (a NUL
// among them is the description's, not its end).
std::string_view Text(const char* bytes, int size) {
    return bytes && size > 0 ? std::string_view(bytes, static_cast<std::size_t>(size)) : std::string_view();
}

}  // namespace

extern "C" {

// The description read and meshed, and its geometry for the drawing.
EMSCRIPTEN_KEEPALIVE const char* varn_describe(const char* bytes, int size) {
    return Answered([text = Text(bytes, size)] {
        const Detail detail = ReadDetailText(text);
        const Mesh mesh = BuildMesh(detail);
        return Json{{"ok", true}, {"messages", Json::array()}, {"detail", Geometry(detail, mesh)}};
    });
}

// The whole calculation; without the mesh check when `meshCheck` is 0 (the
// field first, while the check is solved).
EMSCRIPTEN_KEEPALIVE const char* varn_compute(const char* bytes, int size, int meshCheck) {
    return Answered([text = Text(bytes, size), meshCheck] {
        const Detail detail = ReadDetailText(text);
        CalculationOptions options;
        options.meshCheck = meshCheck != 0;
        const Calculation calc = Calculate(detail, options);
        Json messages = Json::array();
        for (const Warning& w : calc.warnings) messages.push_back(Message("warning", w.where, w.text));
        return Json{{"ok", true},
                    {"messages", messages},
                    {"varnfld", calc.fieldFile},
                    {"json", JsonReport(detail, calc)},
                    {"text", TextReport(detail, calc)}};
    });
}
}
