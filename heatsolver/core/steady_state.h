// The steady temperature field of a meshed detail, solved directly: the
// finite-volume system is symmetric positive definite, factorised once by
// sparse Cholesky (LDL^T) and then solved for any air temperatures. The
// unknowns are numbered by nested dissection of the mesh, which keeps the
// factor small on a rectilinear mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "heatsolver/core/conduction.h"

namespace heatsolver {

class SteadyState {
public:
    // Throws DescriptionError when a part of the construction is joined to
    // no environment (nothing would fix its temperature).
    explicit SteadyState(const Conduction& conduction);
    ~SteadyState();
    // The same mesh with other conductances (the surface resistances for
    // surface temperatures): the numbering of the unknowns and the factor's
    // symbolic analysis are kept, only the numbers are factorised anew, so
    // the factor is the one a new SteadyState would make.
    void refactor(const Conduction& conduction);
    SteadyState(const SteadyState&) = delete;
    SteadyState& operator=(const SteadyState&) = delete;

    // The temperature of every cell when environment k is at temperatures[k]:
    // air cells at their air's temperature, solid cells solved.
    std::vector<double> solve(const std::vector<double>& temperatures) const;

    std::size_t unknowns() const { return unknowns_; }

private:
    void factorise();

    struct Factor;
    const Conduction* conduction_;
    std::vector<std::int32_t> number_;  // per cell: its unknown, or -1 for air
    std::size_t unknowns_ = 0;
    // What each surface adds to the right-hand side: unknown, environment,
    // conductance.
    struct Contact {
        std::int32_t unknown;
        std::int32_t environment;
        double conductance;
    };
    std::vector<Contact> contacts_;
    std::unique_ptr<Factor> factor_;
};

}  // namespace heatsolver
