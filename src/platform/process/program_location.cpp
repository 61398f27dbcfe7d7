/*
 * Follows the /proc/self/exe link to the program's folder; a failed read gives an empty path, not
 * an exception.
 */
#include "platform/process/program_location.h"

#include <system_error>

std::filesystem::path programFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path()) return {};
    return self.parent_path();
}
