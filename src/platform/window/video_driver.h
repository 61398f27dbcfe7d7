// Which of SDL's video drivers may show the program's window.
//
// SDL falls back on drivers that draw into memory (offscreen, dummy) when no
// display server answers. A window there is seen by nobody, and a run that
// waits for keys typed into it would wait forever, so only drivers that put
// a window in front of a person are accepted.
//
// Header only: the window module and the tests use it without linking the
// platform library.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace window {

inline constexpr std::array<std::string_view, 6> kVisibleDrivers = {
    "x11", "wayland", "kmsdrm", "directfb", "rpi", "vivante",
};

constexpr bool showsWindowsToPeople(std::string_view driver) {
    for (std::string_view visible : kVisibleDrivers)
        if (driver == visible) return true;
    return false;
}

// The drivers to try, in SDL's comma-separated form, for the display servers
// the environment names: only those, so that SDL neither falls back on a
// driver nobody sees nor tries (and complains about) a server that is not
// named. Empty when none is named.
inline std::string driversToTry(bool x11Named, bool waylandNamed) {
    std::string drivers = x11Named ? "x11" : "";
    if (waylandNamed) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

}  // namespace window
