#include "platform/hub/presenter_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/process/program_location.h"

namespace {

// Beside the program (a build tree), then where an installed tree keeps them.
std::vector<std::filesystem::path> moduleFolders() {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path bin = programFolder();
    if (bin.empty()) return folders;
    folders.push_back(bin);
    folders.push_back((bin / ".." / "lib" / "varnplot").lexically_normal());
    return folders;
}

}  // namespace

void* loadModuleSymbol(std::string_view what, std::string_view file, const char* symbol, std::string& error) {
    std::string tried;
    for (const std::filesystem::path& folder : moduleFolders()) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + folder.string();
            continue;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = dlerror();
            error =
                "cannot load " + std::string(what) + ": " + (reason ? std::string(reason) : path.string());
            return nullptr;
        }
        void* address = dlsym(module, symbol);
        if (!address) {
            error = std::string(what) + " " + path.string() + " has no entry point " + symbol;
            return nullptr;
        }
        error.clear();
        return address;
    }
    error = std::string(what) + " " + std::string(file) + " is not installed (looked in " +
            (tried.empty() ? std::string("no folder: the program's own location is unknown") : tried) + ")";
    return nullptr;
}
