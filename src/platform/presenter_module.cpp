/*
 * Loads a shared library from the program's own folder or the lib folder next to it, and returns
 * the address of one symbol. The first folder that holds the file decides: if it fails to load or
 * lacks the symbol, the search ends there. A failure returns null with the reason in error.
 */
#include "presenter_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Found from the program's own location, never from a folder fixed when it
// was built, so that an installed tree still works after it is moved.
std::vector<std::filesystem::path> moduleFolders() {
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.has_parent_path()) return folders;
    const std::filesystem::path bin = self.parent_path();
    folders.push_back(bin);
    // For a program in /opt/x/bin this is /opt/x/lib/varnplot.
    folders.push_back((bin / ".." / "lib" / "varnplot").lexically_normal());
    return folders;
}

}  // namespace

void* loadModuleSymbol(std::string_view what, std::string_view file, const char* symbol, std::string& error) {
    std::string tried;
    for (const std::filesystem::path& folder : moduleFolders()) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        // With an error code, a folder that cannot be examined counts as one without the file
        // instead of throwing.
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + folder.string();
            continue;
        }
        // RTLD_NOW makes an unresolved function fail here, where it can be reported, and not at
        // its first call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = dlerror();
            error = "cannot load " + std::string(what) + ": " +
                    (reason ? std::string(reason) : path.string());
            return nullptr;
        }
        void* address = dlsym(module, symbol);
        if (!address) {
            error = std::string(what) + " " + path.string() + " has no entry point " + symbol;
            return nullptr;
        }
        error.clear();
        // The module stays open, since the address is valid only while it is loaded.
        return address;
    }
    error = std::string(what) + " " + std::string(file) + " is not installed (looked in " +
            (tried.empty() ? std::string("no folder: the program's own location is unknown") : tried) + ")";
    return nullptr;
}
