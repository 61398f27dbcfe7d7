// The state the phases hand to one another. It is static, zero at start and
// lives for the whole run; nothing is allocated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A 20 x 20 grid indexed (i, j) from 1: i the column (x, left to right, the
// index that runs fastest in storage), j the row (y, top to bottom). An index
// outside 1..20 is a fault of the program, never of the data: it stops the
// run before any memory outside the grid is touched.
template <class T>
struct Grid20 {
    static constexpr int kSize = 20;
    T cells[kSize * kSize];

    T& operator()(int i, int j) { return cells[offset(i, j)]; }
    const T& operator()(int i, int j) const { return cells[offset(i, j)]; }

    static int offset(int i, int j) {
        if (i < 1 || i > kSize || j < 1 || j > kSize) {
            std::fprintf(stderr, "grid index (%d, %d) outside 1..20\n", i, j);
            std::abort();
        }
        return (j - 1) * kSize + (i - 1);
    }
};

struct SharedState {
    // Line 1 of the field file, as read: 80 bytes, blank-filled.
    char FieldTitle[80];
    Grid20<std::int16_t> CodeGrid;
    Grid20<float> TempGrid;
    std::int32_t ProblemType;
    std::int32_t ChangeAnswer;
    float GridStepX, GridStepY;
    float GridOriginX, GridOriginY;
    float GridEndX, GridEndY;
    float IsothermLevel;
    float LevelStep;
    float EndTemperature;
    std::int32_t LevelCount;
    std::int32_t LevelColour;
};

extern SharedState Shared;

// Real-to-integer conversion of the program: truncation toward zero,
// saturating at the 32-bit range (NaN gives 0), so no value is undefined.
inline std::int32_t TruncateToInt(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}
