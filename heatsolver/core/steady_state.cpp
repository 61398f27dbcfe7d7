/*
 * Turns the heat balances of a mesh's solid cells into one sparse linear system and solves it for
 * given air temperatures. Construction first rejects a part that no environment reaches, then
 * orders the solid cells, numbers them in that order and factorises. Assembling the matrix also
 * gathers the surface contacts, from which a later solve builds its right-hand side without
 * visiting the faces again. The cell numbering is shared by all these steps and belongs to one
 * mesh; a factor made again with new conductances reuses it.
 */
#include "heatsolver/core/steady_state.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include <algorithm>
#include <stdexcept>

#include "heatsolver/core/numbers.h"

namespace heatsolver {

struct SteadyState::Factor {
    // The upper triangle, which the factorisation takes as it is (the lower
    // one it would copy over first).
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Upper, Eigen::NaturalOrdering<int>> ldlt;
    // The pattern the symbolic analysis was made for.
    std::vector<int> outer, inner;
};

namespace {

// The solid cells of the box [i0, i1) x [j0, j1) in nested-dissection
// order: both halves of the box first, the line of cells that separates them
// last, so that eliminating one half never fills in the other. Each box is
// first shrunk to the solid cells in it, so that the lines cut the
// construction where it is narrow, not the air around it.
class Dissection {
public:
    // The constructor does the whole job, appending the index i + nx * j of each solid cell to the
    // caller's order. The table of sums has one more row and column than the mesh, left at zero,
    // so the low edges need no special case.
    Dissection(const Conduction& c, std::vector<std::size_t>& order)
        : nx_(c.mesh().nx()), ny_(c.mesh().ny()), sums_((nx_ + 1) * (ny_ + 1), 0), order_(order) {
        for (std::size_t j = 0; j < ny_; ++j)
            for (std::size_t i = 0; i < nx_; ++i)
                sums_[(i + 1) + (nx_ + 1) * (j + 1)] =
                    (c.solid(i, j) ? 1 : 0) + sums_[i + (nx_ + 1) * (j + 1)] +
                    sums_[(i + 1) + (nx_ + 1) * j] - sums_[i + (nx_ + 1) * j];
        solid_.resize(nx_ * ny_);
        for (std::size_t j = 0; j < ny_; ++j)
            for (std::size_t i = 0; i < nx_; ++i) solid_[i + nx_ * j] = c.solid(i, j);
        box(0, nx_, 0, ny_);
    }

private:
    // Four corners of the running sums give the solid cells of the half-open box. The difference
    // may wrap below zero on the way, but unsigned arithmetic still ends at the right count.
    std::size_t count(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) const {
        const std::size_t w = nx_ + 1;
        return sums_[i1 + w * j1] - sums_[i0 + w * j1] - sums_[i1 + w * j0] + sums_[i0 + w * j0];
    }

    void box(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
        // This return must come before the shrinking loops, which test no bounds and stop only
        // because a solid cell is left in the box.
        if (i0 >= i1 || j0 >= j1 || count(i0, i1, j0, j1) == 0) return;
        while (count(i0, i0 + 1, j0, j1) == 0) ++i0;
        while (count(i1 - 1, i1, j0, j1) == 0) --i1;
        while (count(i0, i1, j0, j0 + 1) == 0) ++j0;
        while (count(i0, i1, j1 - 1, j1) == 0) --j1;
        const std::size_t w = i1 - i0, h = j1 - j0;
        if (w * h <= 16) {
            for (std::size_t j = j0; j < j1; ++j)
                for (std::size_t i = i0; i < i1; ++i)
                    if (solid_[i + nx_ * j]) order_.push_back(i + nx_ * j);
            return;
        }
        if (w >= h) {
            // With i0 = 0 and w = 10 the cut is column 5: columns 0 to 4 and 6 to 9 are ordered
            // first, then the solid cells of column 5.
            const std::size_t m = i0 + w / 2;
            box(i0, m, j0, j1);
            box(m + 1, i1, j0, j1);
            for (std::size_t j = j0; j < j1; ++j)
                if (solid_[m + nx_ * j]) order_.push_back(m + nx_ * j);
        } else {
            const std::size_t m = j0 + h / 2;
            box(i0, i1, j0, m);
            box(i0, i1, m + 1, j1);
            for (std::size_t i = i0; i < i1; ++i)
                if (solid_[i + nx_ * m]) order_.push_back(i + nx_ * m);
        }
    }

    std::size_t nx_, ny_;
    std::vector<std::size_t> sums_;
    std::vector<bool> solid_;
    std::vector<std::size_t>& order_;
};

// Every part of the construction must reach an environment through its
// faces; a part that does not floats, and the system would be singular.
void CheckJoined(const Conduction& c) {
    const Mesh& mesh = c.mesh();
    const std::size_t nx = mesh.nx(), ny = mesh.ny();
    std::vector<std::int8_t> seen(nx * ny, 0);
    std::vector<std::size_t> queue;
    for (std::size_t start = 0; start < nx * ny; ++start) {
        const std::size_t si = start % nx, sj = start / nx;
        if (seen[start] || !c.solid(si, sj)) continue;
        queue.assign(1, start);
        seen[start] = 1;
        bool joined = false;
        for (std::size_t k = 0; k < queue.size(); ++k) {
            const std::size_t i = queue[k] % nx, j = queue[k] / nx;
            for (Direction d : kDirections) {
                const Face f = c.face(i, j, d);
                // The walk goes on after a surface is found, since the rest of the part must still
                // be marked; a cell left unmarked would start a search of its own, which might
                // meet no surface.
                if (f.kind == Face::Kind::Surface) joined = true;
                if (f.kind != Face::Kind::Inside) continue;
                const std::size_t n = f.ni + nx * f.nj;
                if (!seen[n]) seen[n] = 1, queue.push_back(n);
            }
        }
        if (!joined) {
            const Rect& r = c.detail().rects[static_cast<std::size_t>(mesh.rect(si, sj))];
            throw DescriptionError(
                r.where, "the " + std::string(c.detail().paintName(r.paint)) + " at x " +
                             ShortestText(mesh.x.centre(si) * 1000.0) + ", y " +
                             ShortestText(mesh.y.centre(sj) * 1000.0) +
                             " mm is joined to no environment, so nothing fixes its temperature; give it a "
                             "surface to an environment's air or a boundary stretch, or join it to the rest");
        }
    }
}

}  // namespace

SteadyState::SteadyState(const Conduction& conduction) : conduction_(&conduction) {
    CheckJoined(conduction);
    const Mesh& mesh = conduction.mesh();
    std::vector<std::size_t> order;
    Dissection(conduction, order);
    number_.assign(mesh.nx() * mesh.ny(), -1);
    // This inverts the order: if it begins 7, 3, then number_[7] is 0 and number_[3] is 1.
    for (std::size_t cell : order) number_[cell] = static_cast<std::int32_t>(unknowns_++);
    factor_ = std::make_unique<Factor>();
    factorise();
}

void SteadyState::refactor(const Conduction& conduction) {
    // It must be the very same mesh object, because number_ is indexed by that mesh's cells.
    if (&conduction.mesh() != &conduction_->mesh())
        throw std::logic_error("a factor is made again only for the mesh it was made for");
    conduction_ = &conduction;
    // factorise() appends to the contacts, so old ones left here would count each surface twice.
    contacts_.clear();
    factorise();
}

void SteadyState::factorise() {
    const Conduction& conduction = *conduction_;
    const std::size_t nx = conduction.mesh().nx(), ny = conduction.mesh().ny();
    std::vector<Eigen::Triplet<double>> entries;
    entries.reserve(3 * unknowns_);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const std::int32_t p = number_[i + nx * j];
            if (p < 0) continue;
            double diagonal = 0.0;
            for (Direction d : kDirections) {
                const Face f = conduction.face(i, j, d);
                if (f.kind == Face::Kind::Adiabatic) continue;
                diagonal += f.conductance;
                if (f.kind == Face::Kind::Surface) {
                    contacts_.push_back({p, f.environment, f.conductance});
                } else if (d == Direction::East || d == Direction::South) {
                    // A face between two solid cells is met from both sides but entered from one
                    // only, as setFromTriplets adds up repeated entries. The neighbour may have
                    // the lower number, so the pair is sorted into the upper triangle: p = 7 and q
                    // = 3 go to (3, 7).
                    const std::int32_t q = number_[f.ni + nx * f.nj];
                    entries.emplace_back(std::min(p, q), std::max(p, q), -f.conductance);
                }
            }
            entries.emplace_back(p, p, diagonal);
        }
    const auto n = static_cast<Eigen::Index>(unknowns_);
    Eigen::SparseMatrix<double> a(n, n);
    a.setFromTriplets(entries.begin(), entries.end());
    entries = {};
    Factor& f = *factor_;
    const int* outer = a.outerIndexPtr();
    const int* inner = a.innerIndexPtr();
    const auto outerCount = static_cast<std::size_t>(n + 1);
    const auto innerCount = static_cast<std::size_t>(a.nonZeros());
    // The stored pattern is empty on the first run, so the analysis is made then; later it is
    // repeated only if the positions of the entries have changed.
    if (!std::equal(outer, outer + outerCount, f.outer.begin(), f.outer.end()) ||
        !std::equal(inner, inner + innerCount, f.inner.begin(), f.inner.end())) {
        f.ldlt.analyzePattern(a);
        f.outer.assign(outer, outer + outerCount);
        f.inner.assign(inner, inner + innerCount);
    }
    f.ldlt.factorize(a);
    if (f.ldlt.info() != Eigen::Success)
        throw std::runtime_error("the system of the heat balances could not be factorised");
}

SteadyState::~SteadyState() = default;

std::vector<double> SteadyState::solve(const std::vector<double>& temperatures) const {
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(unknowns_));
    // A lone cell with conductance 2 to air at 20 and 3 to air at 0 gets 40 here and 5 on the
    // diagonal, hence a temperature of 8. The vector of temperatures needs an entry for each
    // environment named by a contact or an air cell.
    for (const Contact& c : contacts_)
        rhs[c.unknown] += c.conductance * temperatures[static_cast<std::size_t>(c.environment)];
    const Eigen::VectorXd x = unknowns_ > 0 ? Eigen::VectorXd(factor_->ldlt.solve(rhs)) : rhs;
    const Mesh& mesh = conduction_->mesh();
    std::vector<double> t(mesh.cells());
    for (std::size_t j = 0; j < mesh.ny(); ++j)
        for (std::size_t i = 0; i < mesh.nx(); ++i) {
            const std::size_t cell = i + mesh.nx() * j;
            t[cell] = number_[cell] >= 0
                          ? x[number_[cell]]
                          : temperatures[static_cast<std::size_t>(conduction_->environment(i, j))];
        }
    return t;
}

}  // namespace heatsolver
