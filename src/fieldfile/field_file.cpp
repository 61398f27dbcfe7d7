// The field file: two header lines, 20 lines of construction codes, a
// separator line and 20 lines of temperatures, read into the shared grids.

#include <array>
#include <cstdint>
#include <utility>

#include "fieldfile/field_file.h"
#include "platform/io/console.h"
#include "state/shared_state.h"

namespace {

constexpr int kFieldUnit = 1;
constexpr std::size_t kGridSize = 20;

// The second header line and the separator are read into this; nothing
// looks at it.
char HeaderScratch[80];
// The row number at the start of each code line plays no part.
std::int32_t RowNumberScratch;

template <std::size_t... K>
std::array<InputTarget, sizeof...(K)> MakeHeaderTargets(char (&line)[80], std::index_sequence<K...>) {
    return {InputTarget(&line[K], 1)...};
}

// Code line j: the row number, then CodeGrid(1, j) .. CodeGrid(20, j).
template <std::size_t... I>
std::array<InputTarget, kGridSize + 1> MakeCodeLineTargets(int j, std::index_sequence<I...>) {
    return {InputTarget(RowNumberScratch), InputTarget(Shared.CodeGrid(static_cast<int>(I) + 1, j))...};
}

template <std::size_t... J>
std::array<std::array<InputTarget, kGridSize + 1>, kGridSize> MakeCodeTargets(std::index_sequence<J...>) {
    return {MakeCodeLineTargets(static_cast<int>(J) + 1, std::make_index_sequence<kGridSize>{})...};
}

// TempGrid(1,1), TempGrid(2,1), ..., TempGrid(20,20): one grid row per line.
template <std::size_t... K>
std::array<InputTarget, sizeof...(K)> MakeTempTargets(std::index_sequence<K...>) {
    return {InputTarget(
        Shared.TempGrid(static_cast<int>(K % kGridSize) + 1, static_cast<int>(K / kGridSize) + 1))...};
}

}  // namespace

void LoadFieldFile() {
    static const auto TitleTargets = MakeHeaderTargets(Shared.FieldTitle, std::make_index_sequence<80>{});
    static const auto HeaderTargets = MakeHeaderTargets(HeaderScratch, std::make_index_sequence<80>{});
    static const auto CodeTargets = MakeCodeTargets(std::make_index_sequence<kGridSize>{});
    static const auto TempTargets = MakeTempTargets(std::make_index_sequence<kGridSize * kGridSize>{});

    OpenInputFile(kFieldUnit, "VARNFLD");
    ReadRecords(kFieldUnit, "(80A1)", TitleTargets);
    ReadRecords(kFieldUnit, "(80A1)", HeaderTargets);
    for (const auto& line : CodeTargets) ReadRecords(kFieldUnit, "(I2,2X,20I3)", line);
    ReadRecords(kFieldUnit, "(80A1)", HeaderTargets);
    ReadRecords(kFieldUnit, "(1X,20F6.1)", TempTargets);
    CloseInputFile(kFieldUnit);
}
