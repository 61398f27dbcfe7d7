#include "platform/hub/presenter_module.h"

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

// The module's descriptor, or null with the reason in `error`. A module that
// is not of this build is let go again: nothing of it has run but its
// loading.
const PresenterModule* openModule(std::string_view what, const std::filesystem::path& path,
                                  std::string& error) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        error = "cannot load " + std::string(what) + ": " + (reason ? std::string(reason) : path.string());
        return nullptr;
    }
    const auto* descriptor = static_cast<const PresenterModule*>(dlsym(module, kModuleSymbol));
    if (!descriptor) error = std::string(what) + " " + path.string() + " has no entry point " + kModuleSymbol;
    else if (!descriptor->interface || std::strcmp(descriptor->interface, kModuleInterface) != 0 ||
             !descriptor->open)
        error = std::string(what) + " " + path.string() + " is from another build of the program";
    else return descriptor;
    dlclose(module);
    return nullptr;
}

}  // namespace

std::unique_ptr<Presenter> loadPresenterModule(std::string_view what, std::string_view file,
                                               std::string& error, bool* moduleFailed) {
    if (moduleFailed) *moduleFailed = true;
    std::string tried;
    for (const std::filesystem::path& folder : moduleFolders()) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + folder.string();
            continue;
        }
        const PresenterModule* module = openModule(what, path, error);
        if (!module) return nullptr;
        if (moduleFailed) *moduleFailed = false;
        char reason[512] = {};
        Presenter* presenter = module->open(programHost(), reason, sizeof reason);
        if (!presenter) {
            error = reason[0] ? reason : std::string(what) + " made no presenter";
            return nullptr;
        }
        error.clear();
        return std::unique_ptr<Presenter>(presenter);
    }
    error = std::string(what) + " " + std::string(file) + " is not installed (looked in " +
            (tried.empty() ? std::string("no folder: the program's own location is unknown") : tried) + ")";
    return nullptr;
}
