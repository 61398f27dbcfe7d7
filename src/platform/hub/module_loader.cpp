#include "platform/hub/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/process/program_location.h"

namespace {

// Beside the program (a build tree), then where an installed tree keeps them:
// VARN_MODULE_FOLDER, relative to its prefix, the build's library folder
// (lib, or lib/<multiarch> for /usr on Debian) and varnplot in it.
std::vector<std::filesystem::path> moduleFolders() {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path bin = programFolder();
    if (bin.empty()) return folders;
    folders.push_back(bin);
    folders.push_back((bin / ".." / VARN_MODULE_FOLDER).lexically_normal());
    return folders;
}

// A module that is not of this build is let go again: nothing of it has
// run but its loading.
const void* openAt(std::string_view what, const std::filesystem::path& path, const char* symbol,
                   std::string& error) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        error = "cannot load " + std::string(what) + ": " + (reason ? std::string(reason) : path.string());
        return nullptr;
    }
    const void* descriptor = dlsym(module, symbol);
    const char* interface = descriptor ? *static_cast<const char* const*>(descriptor) : nullptr;
    if (!descriptor) error = std::string(what) + " " + path.string() + " has no entry point " + symbol;
    else if (!interface || std::strcmp(interface, kModuleInterface) != 0)
        error = std::string(what) + " " + path.string() + " is from another build of the program";
    else return descriptor;
    dlclose(module);
    return nullptr;
}

}  // namespace

const void* openModuleDescriptor(std::string_view what, std::string_view file, const char* symbol,
                                 std::string& error) {
    std::string tried;
    for (const std::filesystem::path& folder : moduleFolders()) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + folder.string();
            continue;
        }
        return openAt(what, path, symbol, error);
    }
    error = std::string(what) + " " + std::string(file) + " is not installed (looked in " +
            (tried.empty() ? std::string("no folder: the program's own location is unknown") : tried) + ")";
    return nullptr;
}
