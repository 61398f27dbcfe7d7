// What the environment says about the display a run is started on.
#pragma once

#include <cstdlib>
#include <string_view>

namespace display {

// The value of an environment variable, empty when it is unset.
inline std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whether an environment variable names something: set, and not empty.
inline bool environmentNames(const char* name) { return !environmentValue(name).empty(); }

}  // namespace display
