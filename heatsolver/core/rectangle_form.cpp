/*
 * Builds a Detail from a description read line by line. RectangleFormParser sends each line by its
 * first word to a handler, which draws the remaining words from an Args and stores the outcome in
 * detail_. Names enter names_ as they are declared, so a line can refer only to names above it or
 * to the material library. What depends on the whole description, such as the box around the
 * rectangles, waits for finish(), which has to come last because it moves the detail out. Faults
 * leave as a DescriptionError that carries the place in the text.
 */
#include "heatsolver/core/rectangle_form.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "heatsolver/core/description_words.h"
#include "heatsolver/core/grid_form.h"
#include "heatsolver/core/materials.h"
#include "heatsolver/core/numbers.h"
#include "heatsolver/core/tokens.h"

namespace heatsolver {

namespace {

// Each entry holds the name for messages, the unit, an example as it would be written, and the
// lowest and highest value. Every number of a line is read by ParseNumber against one of them.
constexpr Quantity kCoordinate{"a coordinate", "mm", "510", -100000, 100000};
constexpr Quantity kConductivity{"the conductivity", "W/(m K)", "0.81", 0.001, 1000};
constexpr Quantity kTemperature{"the air temperature", "C", "20", -99, 99};
constexpr Quantity kResistance{"the surface resistance", "m2K/W", "0.13", 0, 10};
constexpr Quantity kCode{"the construction code", "", "7", 0, 999};
constexpr Quantity kSmallest{"the smallest cell", "mm", "1.5", 0.01, 1000};
constexpr Quantity kGrowth{"the growth ratio", "", "1.2", 1, 2};
constexpr Quantity kLargest{"the largest cell", "mm", "50", 0.01, 100000};
constexpr Quantity kLength{"the length", "mm", "2100", 0.001, 1000000};
// The range alone would admit 45; window() narrows it to quarter turns.
constexpr Quantity kTurn{"the turn", "degrees", "90", 0, 270};
// Unlike kResistance this begins above zero. An environment may have 0, which holds the surface at
// the air temperature, but the override on a rectangle or a stretch may not.
constexpr Quantity kOwnResistance{"the surface resistance", "m2K/W", "0.17", 0.001, 10};
constexpr Quantity kFactor{"the temperature factor", "", "0.75", 0, 1};

// The thinnest a rectangle, a stretch or the window may be, mm, compared
// as the decimals are written: 50 to 50.01 is as thick as 100 to 100.01.
constexpr double kThinnest = 0.01;

// How `low` to `high` (mm) compares with the thinnest: the difference is
// rounded to nanometres first, far below what a description writes and far
// above the binary error of two coordinates up to 100 m.
enum class Span { Reversed, Thin, Enough };
// In nanometres the limit is 10000: 50 to 50.01 gives 10000 and is Enough, 50 to 50.005 gives 5000
// and is Thin. Equal coordinates give 0 and count as Reversed, so Thin means a difference above
// zero.
Span SpanOf(double low, double high) {
    const double nanometres = std::round((high - low) * 1e6);
    if (nanometres <= 0) return Span::Reversed;
    return nanometres < std::round(kThinnest * 1e6) ? Span::Thin : Span::Enough;
}

// `high - low` as written: the decimals of the two coordinates, without the
// binary error of their difference (50.01 - 50 is 0.01, not 0.00999...).
std::string DifferenceText(double low, double high) {
    return ShortestText(std::round((high - low) * 1e6) / 1e6);
}

// The place where a missing word would begin, one blank past the token: 'rect' at column 1 gives 1
// + 4 + 1 = 6.
Location After(const Token& t) {
    return {t.where.line, t.where.column + static_cast<int>(t.text.size()) + 1};
}

// The words of one line after its key, taken in turn.
class Args {
public:
    // Holds the vector by reference and hands out references into it, so the tokens must outlive
    // both the Args and what it returned.
    explicit Args(const std::vector<Token>& tokens) : tokens_(tokens) {}

    // The text of `what` completes the sentence "'rect' needs ... here", so callers pass a phrase
    // that fits there. The error points past the last word of the line, where the missing one
    // belongs.
    const Token& need(std::string_view what) {
        if (next_ >= tokens_.size())
            throw DescriptionError(After(tokens_.back()), "'" + std::string(tokens_[0].text) + "' needs " +
                                                              std::string(what) + " here; write " +
                                                              std::string(UsageOf(tokens_[0].text)));
        return tokens_[next_++];
    }
    // This steps past the word it returns, while peek() leaves it for the next call. Both give
    // null at the end of the line.
    const Token* optional() { return next_ < tokens_.size() ? &tokens_[next_++] : nullptr; }
    const Token* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    // A handler calls this after its last word; without the call, surplus words would be dropped
    // in silence.
    void end() const {
        if (next_ < tokens_.size())
            throw DescriptionError(tokens_[next_].where, "'" + Printable(tokens_[next_].text) +
                                                             "' is one word too many; write " +
                                                             std::string(UsageOf(tokens_[0].text)));
    }
    double number(std::string_view what, const Quantity& q) {
        const Token& t = need(what);
        return ParseNumber(t.text, t.where, q);
    }

private:
    const std::vector<Token>& tokens_;
    // Starts at 1 because tokens[0] is the key itself.
    std::size_t next_ = 1;
};

Edge NeedEdge(const Token& t) {
    if (const auto edge = EdgeNamed(t.text)) return *edge;
    throw DescriptionError(t.where,
                           "'" + Printable(t.text) + "' is not an edge; the edges are " + EdgeList("and"));
}

int Code(const Token& t) {
    const double value = ParseNumber(t.text, t.where, kCode);
    // A value such as 7.5 lies within the range of kCode, so whole numbers need this test of their
    // own before the cast would cut off the fraction.
    if (value != std::floor(value))
        throw DescriptionError(t.where, Printable(t.text) +
                                            " is not a whole number; a construction code is "
                                            "a whole number from 0 to 999");
    return static_cast<int>(value);
}

// The codes a paint gets unless it gives its own: two digits, so that the
// field file's code columns stay apart as people read them. The library's
// materials have theirs (3 to 43); the first two environments 1 and 2 as in
// the grid form, further ones 90 and on; own materials 50 and on.
int EnvironmentCode(int k) { return k < 2 ? k + 1 : k < 12 ? 88 + k : 100 + k; }
// Here k counts from 0: the first forty materials get 50 to 89 and the next one jumps to 140,
// which leaves 90 to 99 to the environments.
int OwnMaterialCode(int k) { return k < 40 ? 50 + k : 100 + k; }

// One parser reads one description. The names and the lines of keys already seen are carried from
// line to line, which is how repeats are caught and references resolved, and nothing resets them.
// Handlers check what a line can show by itself; whether it fits the detail is checked in
// finish().
class RectangleFormParser : public FormParser {
public:
    void line(int number, std::string_view text) override {
        // The title is taken from the raw text before the line is cut into tokens, so its words
        // need not follow the rules for tokens. The offset found by TrimBlanks puts an error at
        // the word itself when the line is indented.
        if (FirstWord(text) == "title") {
            std::size_t offset = 0;
            TrimBlanks(text, &offset);
            once(titleLine_, {"title", {number, ColumnOf(text, offset)}});
            titleLine_ = number;
            detail_.title = ReadTitle(text, number, detail_.titleWhere);
            return;
        }
        const std::vector<Token> tokens = Tokenize(text, number);
        // Lines without tokens end here, so every handler can rely on tokens[0] being the key.
        if (tokens.empty()) return;
        const Token& key = tokens[0];
        const std::string_view k = key.text;
        if (const std::optional<Key> named = RectangleKeyNamed(k); named && *named != Key::Title) {
            switch (*named) {
            case Key::Title: break;
            case Key::Material: material(tokens); break;
            case Key::Environment: environment(tokens); break;
            case Key::Rect: rect(tokens); break;
            case Key::Boundary: boundary(tokens); break;
            case Key::Point: point(tokens); break;
            case Key::Window: window(tokens); break;
            case Key::Mesh: mesh(tokens); break;
            case Key::Flanking: flanking(tokens); break;
            case Key::Require: require(tokens); break;
            }
        } else if (IsGridFormKey(k)) {
            // A key of the grid form is spelt right and merely out of place, so it is told apart
            // before the search for a similar word.
            throw DescriptionError(key.where,
                                   "'" + std::string(k) +
                                       "' belongs to the 20 x 20 grid form, but this description "
                                       "is written with rectangles; write it in one form or the other");
        } else {
            std::vector<std::string_view> keys;
            for (const KeyWord& known : kRectangleKeys) keys.push_back(known.word);
            // An empty result means that no key is close, and then the message lists them all.
            const std::string near = Nearest(k, keys);
            throw DescriptionError(key.where, "unknown key '" + Printable(k) + "'; " +
                                                  (near.empty() ? "the keys are " + RectangleKeyList()
                                                                : "did you mean '" + near + "'?"));
        }
    }

    // Missing parts are reported first, then parts that do not fit. The order is needed: the box
    // has finite limits only once there is a rectangle, and the checks of stretches, points and
    // window all use the box. A missing part has no line of its own, so it is reported at endLine.
    Detail finish(int endLine) override {
        const Location end{endLine, 1};
        Detail& d = detail_;
        if (titleLine_ == 0)
            throw DescriptionError(end,
                                   "the description has no title; add a line such as 'title Wall corner'");
        if (d.environments.empty())
            throw DescriptionError(end,
                                   "the description has no environment; add one such as "
                                   "'environment inside 20 0.13'");
        if (d.environments.size() < 2)
            throw DescriptionError(d.environments[0].where,
                                   "environment " + d.environments[0].name +
                                       " is the only one, so no heat flows through the detail; "
                                       "declare the air on its other side too, such as "
                                       "'environment inside 20 0.13'");
        if (d.rects.empty())
            throw DescriptionError(end,
                                   "the description has no rectangle; paint the detail with lines such as "
                                   "'rect clay-brick 0 0 510 2000'");
        // Starting from the infinities lets the first rectangle set all four limits. Rectangles of
        // air widen the box just as those of a material do.
        d.xmin = d.ymin = HUGE_VAL;
        d.xmax = d.ymax = -HUGE_VAL;
        for (const Rect& r : d.rects) {
            d.xmin = std::min(d.xmin, r.x1), d.ymin = std::min(d.ymin, r.y1);
            d.xmax = std::max(d.xmax, r.x2), d.ymax = std::max(d.ymax, r.y2);
        }
        const std::string domain = DomainText();
        // Rectangles may come after a boundary line, so a stretch can be held against its edge
        // only now.
        for (const Stretch& s : d.stretches) {
            // A stretch over the whole edge was read without limits of its own, so there is
            // nothing to compare.
            if (s.wholeEdge) continue;
            const bool alongX = s.edge == Edge::Top || s.edge == Edge::Bottom;
            const double low = alongX ? d.xmin : d.ymin, high = alongX ? d.xmax : d.ymax;
            // Compared without rounding, as both sides are coordinates as read and not results of
            // arithmetic: a stretch written to 510 meets an edge written at 510. Ending right at
            // the corner is allowed.
            if (s.from < low || s.to > high)
                throw DescriptionError(s.where, "the stretch " + ShortestText(s.from) + " to " +
                                                    ShortestText(s.to) + " mm runs off the " +
                                                    std::string(EdgeName(s.edge)) +
                                                    " edge; the edge runs from " + ShortestText(low) +
                                                    " to " + ShortestText(high) + " mm (" + domain + ")");
        }
        // A point on the border of the box counts as inside.
        for (const NamedPoint& p : d.points)
            if (p.x < d.xmin || p.x > d.xmax || p.y < d.ymin || p.y > d.ymax)
                throw DescriptionError(p.where, "point " + p.name + " at " + ShortestText(p.x) + ", " +
                                                    ShortestText(p.y) + " mm lies outside the detail; " +
                                                    domain);
        if (d.window.given) {
            const Window& w = d.window;
            if (w.x1 < d.xmin || w.x2 > d.xmax || w.y1 < d.ymin || w.y2 > d.ymax)
                throw DescriptionError(w.where, "the window reaches outside the detail; " + domain +
                                                    ", and the window must lie within it");
        } else {
            // Without a window line the window is the whole box, neither turned nor mirrored;
            // given stays false, which tells this default from a window that was written.
            d.window = {false, d.xmin, d.ymin, d.xmax, d.ymax, 0, false, {endLine, 1}};
        }
        // Since d is a reference to a member, a plain return would copy the detail. After the move
        // detail_ must not be read again.
        return std::move(d);
    }

private:
    // Reads the limits from detail_, so it makes sense only after finish() has worked out the box.
    std::string DomainText() const {
        return "the detail (the box around its rectangles) runs from x " + ShortestText(detail_.xmin) +
               " to " + ShortestText(detail_.xmax) + " and y " + ShortestText(detail_.ymin) + " to " +
               ShortestText(detail_.ymax) + " mm";
    }

    // Only tests; the caller has to store the line number afterwards, or a repeat would go
    // unnoticed.
    void once(int seenLine, const Token& key) const {
        if (seenLine > 0)
            throw DescriptionError(key.where, "'" + std::string(key.text) +
                                                  "' is given twice (first on line " +
                                                  std::to_string(seenLine) + "); give it once");
    }

    // Materials and environments share one set of names, because the paint word of a rect line may
    // mean either.
    void newName(const Token& t, std::string_view what) {
        if (!IsName(t.text))
            throw DescriptionError(t.where, "'" + Printable(t.text) + "' is not a name for " +
                                                std::string(what) +
                                                "; a name begins with a letter and has at most 40 letters, "
                                                "digits, '-', '_' or '.'");
        // These words have a fixed meaning in other places of a line: with an environment called
        // adiabatic, 'boundary left adiabatic' would have two readings.
        if (t.text == kAdiabaticWord || t.text == kCodeWord || EdgeNamed(t.text))
            throw DescriptionError(t.where, "'" + std::string(t.text) +
                                                "' is a word of the description and cannot name " +
                                                std::string(what) + "; choose another name");
        // A library material that a rect line used without a declaration stands in names_ as well,
        // so declaring the same name further down is refused as a second declaration.
        if (const auto seen = names_.find(std::string(t.text)); seen != names_.end())
            throw DescriptionError(t.where, "'" + std::string(t.text) +
                                                "' is declared twice (first on line " +
                                                std::to_string(seen->second.line) +
                                                "); materials and environments need names of their own");
    }

    // Gives nothing when the line has ended and refuses any word but the code word. It does not
    // look past the number, so the caller still has to call end().
    std::optional<int> codeOption(Args& args) {
        const Token* word = args.optional();
        if (!word) return std::nullopt;
        if (word->text != kCodeWord)
            throw DescriptionError(word->where, "'" + Printable(word->text) +
                                                    "' is one word too many; write " +
                                                    std::string(UsageOf(args_key_)));
        return Code(args.need("the code (a whole number from 0 to 999)"));
    }

    // Serves both material lines and paintOf. A given code goes before the library's; the entry
    // bears the name the description uses and keeps the library's name beside it. Returns the
    // index in detail_.materials.
    int addLibraryMaterial(const LibraryMaterial& m, const std::string& name, std::optional<int> code,
                           Location where) {
        detail_.materials.push_back(
            {name, m.conductivity, code.value_or(m.code), std::string(m.name), where});
        names_[name] = {Paint::Kind::Material, static_cast<int>(detail_.materials.size()) - 1, where.line};
        return static_cast<int>(detail_.materials.size()) - 1;
    }

    std::string LibraryAdvice(std::string_view word) const {
        std::vector<std::string_view> names;
        for (const LibraryMaterial& m : MaterialLibrary()) names.push_back(m.name);
        const std::string near = Nearest(word, names);
        return near.empty() ? std::string("varn-heatsolver --materials lists the library")
                            : "did you mean the library's '" + near + "'?";
    }

    // Reads three shapes: 'material plaster 0.7' has its own conductivity, 'material outer
    // clay-brick' takes a library material under another name, and 'material clay-brick' takes it
    // under its own. The word after the name decides, and each shape may end with a code.
    void material(const std::vector<Token>& tokens) {
        args_key_ = "material";
        Args args(tokens);
        const Token& name = args.need("a name");
        newName(name, "a material");
        const Token* value = args.peek();
        if (value && value->text != kCodeWord) {
            // The word was only peeked at; stepping past it lets codeOption begin at the one that
            // follows.
            args.optional();
            // A word that could not be a name goes to ParseNumber as well, so that it is judged as
            // a conductivity and not looked up in the library.
            if (LooksLikeNumber(value->text) || !IsName(value->text)) {
                const double conductivity = ParseNumber(value->text, value->where, kConductivity);
                const std::optional<int> code = codeOption(args);
                args.end();
                // The limit concerns only codes handed out by count; a material that gives its own
                // code passes here.
                if (!code && OwnMaterialCode(ownMaterials_) > kMaxCode)
                    throw DescriptionError(name.where,
                                           "material " + std::string(name.text) + " would get the code " +
                                               std::to_string(OwnMaterialCode(ownMaterials_)) +
                                               ", wider than the field file's three columns; give it a code "
                                               "of its own from 0 to 999 ('code N'), or describe the detail "
                                               "with fewer materials of its own");
                detail_.materials.push_back({std::string(name.text), conductivity,
                                             code.value_or(OwnMaterialCode(ownMaterials_)), "", name.where});
                // Materials with a given code are counted too, so the default follows the
                // position: after 'material a 0.5 code 7' the next one without a code gets 51, not
                // 50.
                ++ownMaterials_;
                names_[std::string(name.text)] = {
                    Paint::Kind::Material, static_cast<int>(detail_.materials.size()) - 1, name.where.line};
                return;
            }
            const LibraryMaterial* m = FindLibraryMaterial(value->text);
            if (!m)
                throw DescriptionError(value->where, "'" + std::string(value->text) +
                                                         "' is neither a conductivity nor a material of the "
                                                         "library; " +
                                                         LibraryAdvice(value->text));
            const std::optional<int> code = codeOption(args);
            args.end();
            addLibraryMaterial(*m, std::string(name.text), code, name.where);
            return;
        }
        // With nothing but a name, and perhaps a code, the name itself has to be in the library.
        // Otherwise the error points just past the name, where the conductivity would stand.
        const LibraryMaterial* m = FindLibraryMaterial(name.text);
        if (!m)
            throw DescriptionError(After(name), "'" + std::string(name.text) +
                                                    "' is not in the material library, so it needs its "
                                                    "conductivity in W/(m K) here (material " +
                                                    std::string(name.text) +
                                                    " 0.5), or a library material "
                                                    "after it; " +
                                                    LibraryAdvice(name.text));
        const std::optional<int> code = codeOption(args);
        args.end();
        addLibraryMaterial(*m, std::string(name.text), code, name.where);
    }

    void environment(const std::vector<Token>& tokens) {
        args_key_ = "environment";
        Args args(tokens);
        const Token& name = args.need("a name");
        newName(name, "an environment");
        Environment e;
        e.name = name.text;
        e.where = name.where;
        e.temperature = args.number("the air temperature (C)", kTemperature);
        e.resistance = args.number("the surface resistance (m2K/W; 0 holds the surface at the temperature)",
                                   kResistance);
        // The word after the resistance is a second resistance unless it is the code word, so
        // 'environment inside 20 0.13 code 5' leaves surfaceResistance as a new Environment has
        // it.
        const Token* more = args.peek();
        if (more && more->text != kCodeWord) {
            args.optional();
            e.surfaceResistance = ParseNumber(more->text, more->where, kResistance);
        }
        if (detail_.environments.size() >= kMaxEnvironments)
            throw DescriptionError(
                tokens[0].where, "more than " + std::to_string(kMaxEnvironments) +
                                     " environments; a detail has at most " +
                                     std::to_string(kMaxEnvironments) +
                                     ": make air of one temperature and surface resistance one environment");
        // Taken before push_back, so it is the index the new environment is about to get. It also
        // picks the default code: the first environment gets 1, the third 90.
        const int k = static_cast<int>(detail_.environments.size());
        e.code = codeOption(args).value_or(EnvironmentCode(k));
        args.end();
        detail_.environments.push_back(e);
        names_[e.name] = {Paint::Kind::Environment, k, name.where.line};
    }

    // Turns a paint word into a kind and an index. Declared names go before the library, so after
    // 'material clay-brick 0.5' the rectangles below use 0.5. A library material that was not
    // declared is added at its first use; later uses find it in names_, so it is entered once.
    Paint paintOf(const Token& t) {
        if (const auto found = names_.find(std::string(t.text)); found != names_.end())
            return {found->second.kind, found->second.index};
        if (const LibraryMaterial* m = FindLibraryMaterial(t.text))
            return {Paint::Kind::Material,
                    addLibraryMaterial(*m, std::string(t.text), std::nullopt, t.where)};
        std::vector<std::string_view> candidates;
        for (const auto& [n, declared] : names_) candidates.push_back(n);
        for (const LibraryMaterial& m : MaterialLibrary()) candidates.push_back(m.name);
        const std::string near = Nearest(t.text, candidates);
        throw DescriptionError(
            t.where,
            "'" + Printable(t.text) +
                "' is neither a material nor an environment declared above, nor a "
                "material of the library; " +
                (near.empty() ? std::string("declare it before this line") : "did you mean '" + near + "'?"));
    }

    // The places of the words are fixed: 1 is the paint, 2 to 5 are X1 Y1 X2 Y2, and 6 is the
    // resistance word if there is one. The error places below count on this.
    void rect(const std::vector<Token>& tokens) {
        args_key_ = "rect";
        Args args(tokens);
        const Token& paint = args.need("what it is painted with (a material or an environment)");
        Rect r;
        r.where = tokens[0].where;
        r.x1 = args.number("X1", kCoordinate);
        r.y1 = args.number("Y1", kCoordinate);
        r.x2 = args.number("X2", kCoordinate);
        // This word is sure to exist, since number() has just read it or thrown.
        const Token& x2 = tokens[4];
        r.y2 = args.number("Y2", kCoordinate);
        const Token& y2 = tokens[5];
        r.resistances = resistanceOption(args);
        args.end();
        // Both axes are tested for reversal before either is tested for thinness, so the loop
        // below meets only differences above zero.
        if (SpanOf(r.x1, r.x2) == Span::Reversed)
            throw DescriptionError(x2.where, "x2 (" + ShortestText(r.x2) + ") must be greater than x1 (" +
                                                 ShortestText(r.x1) + "); give the left corner first");
        if (SpanOf(r.y1, r.y2) == Span::Reversed)
            throw DescriptionError(y2.where, "y2 (" + ShortestText(r.y2) + ") must be greater than y1 (" +
                                                 ShortestText(r.y1) +
                                                 "); give the upper corner first (y runs downwards)");
        // Each tuple brings the two limits of an axis, the token to blame and the word for the
        // message: 100 to 100.004 is told as 0.004 mm wide.
        for (const auto& [low, high, at, across] :
             {std::tuple{r.x1, r.x2, &x2, "wide"}, std::tuple{r.y1, r.y2, &y2, "high"}})
            if (SpanOf(low, high) == Span::Thin)
                throw DescriptionError(at->where, "the rectangle is " + Printable(DifferenceText(low, high)) +
                                                      " mm " + across + ", thinner than " +
                                                      ShortestText(kThinnest) +
                                                      " mm, which the mesh cannot tell from a line; "
                                                      "leave a foil that thin out, or give it 0.01 mm "
                                                      "and the conductivity that keeps its resistance");
        if (detail_.rects.size() >= kMaxRects)
            throw DescriptionError(
                r.where, "more than " + std::to_string(kMaxRects) + " rectangles; a detail needs far fewer");
        // More than a lookup, as it may add a library material to detail_. The kind it returns is
        // needed for the test that follows.
        r.paint = paintOf(paint);
        if (r.resistances && r.paint.kind != Paint::Kind::Environment)
            throw DescriptionError(tokens[6].where, "'resistance' belongs to a rectangle of air, and " +
                                                        Printable(paint.text) +
                                                        " is a material; give the surface resistance on "
                                                        "the air beside it");
        detail_.rects.push_back(r);
    }

    // Reads 'boundary left outside' for a whole edge and 'boundary left 0 500 outside' for a part
    // of one. A name has to begin with a letter, so a number after the edge can only be the start
    // of a part.
    void boundary(const std::vector<Token>& tokens) {
        args_key_ = "boundary";
        Args args(tokens);
        Stretch s;
        s.where = tokens[0].where;
        s.edge = NeedEdge(args.need("an edge (" + EdgeList("or") + ")"));
        const Token* third = args.peek();
        if (third && LooksLikeNumber(third->text)) {
            s.wholeEdge = false;
            // The word was only peeked at above, so this reads that same word as FROM.
            s.from = args.number("FROM", kCoordinate);
            const Token& toToken = args.need("TO");
            s.to = ParseNumber(toToken.text, toToken.where, kCoordinate);
            const Span span = SpanOf(s.from, s.to);
            if (span == Span::Reversed)
                throw DescriptionError(toToken.where,
                                       "the stretch must run from the smaller coordinate to the "
                                       "greater; write " +
                                           ShortestText(s.to) + " " + ShortestText(s.from));
            if (span == Span::Thin)
                throw DescriptionError(toToken.where, "the stretch is " + DifferenceText(s.from, s.to) +
                                                          " mm long, shorter than " +
                                                          ShortestText(kThinnest) +
                                                          " mm; give it at least that");
        }
        const Token& condition = args.need("an environment, or adiabatic");
        s.resistances = resistanceOption(args);
        args.end();
        // The override is read before the condition is looked at, so the pair has to be turned
        // away here.
        if (s.resistances && condition.text == kAdiabaticWord)
            throw DescriptionError(tokens[tokens.size() - 1].where,
                                   "an adiabatic stretch has no surface resistance; give it to an "
                                   "environment's stretch");
        if (condition.text != kAdiabaticWord) {
            const auto found = names_.find(std::string(condition.text));
            // Materials are found in names_ too, so the kind is tested as well: a stretch can face
            // air but not a solid.
            if (found == names_.end() || found->second.kind != Paint::Kind::Environment) {
                std::vector<std::string_view> candidates{kAdiabaticWord};
                for (const Environment& e : detail_.environments) candidates.push_back(e.name);
                const std::string near = Nearest(condition.text, candidates);
                throw DescriptionError(
                    condition.where,
                    "'" + Printable(condition.text) + "' is not an environment declared above; " +
                        (near.empty() ? std::string("declare it with 'environment', or write "
                                                    "adiabatic")
                                      : "did you mean '" + near + "'?"));
            }
            // An adiabatic stretch does not come here and keeps the index that a new Stretch
            // starts with.
            s.environment = found->second.index;
        }
        if (detail_.stretches.size() >= kMaxRects)
            throw DescriptionError(s.where, "more than " + std::to_string(kMaxRects) +
                                                " boundary stretches; a detail needs far fewer");
        detail_.stretches.push_back(s);
    }

    // Points are compared only with one another and do not enter names_, so a point may bear the
    // name of an environment or a material.
    void point(const std::vector<Token>& tokens) {
        args_key_ = "point";
        Args args(tokens);
        const Token& name = args.need("a name");
        if (!IsName(name.text))
            throw DescriptionError(name.where, "'" + Printable(name.text) +
                                                   "' is not a name for a point; a name begins with a letter "
                                                   "and has at most 40 letters, digits, '-', '_' or '.'");
        for (const NamedPoint& p : detail_.points)
            if (p.name == name.text)
                throw DescriptionError(name.where, "point " + p.name + " is given twice (first on line " +
                                                       std::to_string(p.where.line) +
                                                       "); name each point once");
        NamedPoint p;
        p.name = name.text;
        p.where = name.where;
        p.x = args.number("X", kCoordinate);
        p.y = args.number("Y", kCoordinate);
        args.end();
        if (detail_.points.size() >= kMaxRects)
            throw DescriptionError(
                p.where, "more than " + std::to_string(kMaxRects) + " points; a detail needs far fewer");
        detail_.points.push_back(p);
    }

    // Writes straight into detail_.window. Setting given makes finish() hold the corners against
    // the box instead of filling in the default.
    void window(const std::vector<Token>& tokens) {
        args_key_ = "window";
        once(windowLine_, tokens[0]);
        windowLine_ = tokens[0].where.line;
        Args args(tokens);
        Window& w = detail_.window;
        w.given = true;
        w.where = tokens[0].where;
        w.x1 = args.number("X1", kCoordinate);
        w.y1 = args.number("Y1", kCoordinate);
        w.x2 = args.number("X2", kCoordinate);
        w.y2 = args.number("Y2", kCoordinate);
        // tokens[3] is X2, where the second corner begins; a fault on either axis is reported
        // there.
        if (SpanOf(w.x1, w.x2) == Span::Reversed || SpanOf(w.y1, w.y2) == Span::Reversed)
            throw DescriptionError(tokens[3].where,
                                   "the window needs its upper left corner first, then its "
                                   "lower right; y runs downwards");
        if (SpanOf(w.x1, w.x2) == Span::Thin || SpanOf(w.y1, w.y2) == Span::Thin)
            throw DescriptionError(tokens[3].where,
                                   "the window is thinner than " + ShortestText(kThinnest) +
                                       " mm; it shows the 20 x 20 cells of the plot, so give "
                                       "it the size of the part to be seen");
        // Mirror and turn may come in either order, and a later turn replaces an earlier one. The
        // loop takes every word up to the end of the line, so end() is not needed.
        while (const Token* option = args.optional()) {
            if (option->text == kMirrorWord) {
                w.mirror = true;
            } else if (option->text == kTurnWord) {
                const Token& angle = args.need("the angle, 90, 180 or 270");
                const double a = ParseNumber(angle.text, angle.where, kTurn);
                if (a != 0 && a != 90 && a != 180 && a != 270)
                    throw DescriptionError(angle.where, Printable(angle.text) +
                                                            " is no turn of the window; "
                                                            "it turns by 90, 180 or 270 degrees");
                w.turn = static_cast<int>(a);
            } else {
                throw DescriptionError(option->where, "'" + Printable(option->text) +
                                                          "' is one word too many; write " +
                                                          std::string(UsageOf("window")));
            }
        }
    }

    void mesh(const std::vector<Token>& tokens) {
        args_key_ = "mesh";
        once(meshLine_, tokens[0]);
        meshLine_ = tokens[0].where.line;
        Args args(tokens);
        MeshSettings& m = detail_.mesh;
        m.given = true;
        m.where = tokens[0].where;
        m.smallest = args.number("the smallest cell (mm)", kSmallest);
        m.growth = args.number("the growth ratio (1 to 2)", kGrowth);
        // The third number may be left out; m.largest then stays as MeshSettings has it.
        if (const Token* largest = args.optional()) {
            m.largest = ParseNumber(largest->text, largest->where, kLargest);
            // Both quantities begin at 0.01, so their ranges do not keep the two sizes in order.
            // Equal sizes are accepted.
            if (*m.largest < m.smallest)
                throw DescriptionError(largest->where, "the largest cell (" + ShortestText(*m.largest) +
                                                           " mm) is smaller than the smallest (" +
                                                           ShortestText(m.smallest) + " mm); give it larger");
        }
        args.end();
    }

    // An edge takes at most one flanking element. The lengths are held only to the range of
    // kLength here; how they fit the model is judged by FlankingWarnings, which warns and does not
    // refuse.
    void flanking(const std::vector<Token>& tokens) {
        args_key_ = "flanking";
        Args args(tokens);
        Flanking f;
        f.where = tokens[0].where;
        const Token& edge = args.need("the cut-off edge (" + EdgeList("or") + ")");
        f.edge = NeedEdge(edge);
        for (const Flanking& other : detail_.flanking)
            if (other.edge == f.edge)
                throw DescriptionError(edge.where, "the " + std::string(EdgeName(f.edge)) +
                                                       " edge has a flanking element already (line " +
                                                       std::to_string(other.where.line) + "); give it once");
        f.length = args.number("the length (mm)", kLength);
        if (const Token* word = args.optional()) {
            if (word->text != kInternalWord)
                throw DescriptionError(word->where, "'" + Printable(word->text) +
                                                        "' is one word too many; write " +
                                                        std::string(UsageOf("flanking")));
            // Once the option word is there its number is required, and a line that ends after the
            // word is an error.
            f.internalLength = args.number("the internal length (mm)", kLength);
        }
        args.end();
        detail_.flanking.push_back(f);
    }

    void require(const std::vector<Token>& tokens) {
        args_key_ = "require";
        once(requireLine_, tokens[0]);
        requireLine_ = tokens[0].where.line;
        Args args(tokens);
        const Token& what = args.need("what is required (frsi)");
        // Only one requirement is known, but its word is still tested, so that a factor meant for
        // something else is not taken for this one.
        if (what.text != kFrsiWord)
            throw DescriptionError(what.where, "'" + Printable(what.text) +
                                                   "' is no requirement this program checks; write " +
                                                   std::string(UsageOf("require")));
        detail_.requiredFactor = args.number("the temperature factor (0 to 1)", kFactor);
        detail_.requireWhere = tokens[0].where;
        args.end();
    }

    // `resistance R [R-SURFACE]` after a rectangle of air or a stretch.
    std::optional<ResistanceOverride> resistanceOption(Args& args) {
        // Without the option nothing is returned, and the rectangle or stretch has no resistance
        // of its own.
        const Token* word = args.optional();
        if (!word) return std::nullopt;
        // Rect and boundary lines share this method, so args_key_ decides whose usage the message
        // shows.
        if (word->text != kResistanceWord)
            throw DescriptionError(word->where, "'" + Printable(word->text) +
                                                    "' is one word too many; write " +
                                                    std::string(UsageOf(args_key_)));
        ResistanceOverride own;
        own.resistance = args.number("the surface resistance (m2K/W)", kOwnResistance);
        // Whatever follows the first resistance is taken for the second, so a stray word here is
        // judged as a number and not as a word too many.
        if (const Token* surface = args.optional())
            own.surfaceResistance = ParseNumber(surface->text, surface->where, kOwnResistance);
        return own;
    }

    // Stretches and points are held to the same limit, each list by itself.
    static constexpr std::size_t kMaxRects = 2000;

    // The index counts in detail_.materials or detail_.environments, as kind says. Both lists only
    // grow at their end, so it stays valid. The line is kept for the message about a second
    // declaration.
    struct Declared {
        Paint::Kind kind;
        int index;
        int line;
    };

    Detail detail_;
    std::map<std::string, Declared> names_;
    // The line on which each of these keys was seen, 0 until then.
    int titleLine_ = 0, windowLine_ = 0, meshLine_ = 0, requireLine_ = 0;
    int ownMaterials_ = 0;
    // The key of the line in hand, for the usage text in codeOption and resistanceOption. Every
    // handler sets it first, and from a literal, so the view does not depend on the text of a line
    // that has gone.
    std::string_view args_key_;
};

}  // namespace

// A title is among the words RectangleKeyNamed can return, yet it does not show which form a
// description has, so the answer for it is no.
bool IsRectangleFormKey(std::string_view key) {
    const std::optional<Key> named = RectangleKeyNamed(key);
    return named && *named != Key::Title;
}

// Each description needs a new parser, because names and seen keys would carry over into the next.
std::unique_ptr<FormParser> MakeRectangleFormParser() { return std::make_unique<RectangleFormParser>(); }

}  // namespace heatsolver
