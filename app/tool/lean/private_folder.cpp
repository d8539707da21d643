/*
 * Finds files relative to the running executable and loads shared modules from there, each
 * answering a pointer to its table through a C entry function. PrivateFile builds the path,
 * TryLoadPrivateModule loads the module and puts a failure into words, and LoadPrivateModule turns
 * that failure into an exit.
 */
#include "app/tool/lean/private_folder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#ifndef PAGIVOX_TOOL_PRIVATE_DIR
#error "PAGIVOX_TOOL_PRIVATE_DIR names the private folder relative to the program's own"
#endif

namespace pagivox::tool {

std::string PrivateFile(const char* file) {
    // The program itself, whatever name or link it was started by.
    char self[PATH_MAX];
    // readlink writes no terminating zero, so its count n gives the string its length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // Keeps the slash: /usr/bin/tool becomes /usr/bin/.
    path.resize(slash + 1);
    path += PAGIVOX_TOOL_PRIVATE_DIR;
    path += '/';
    path += file;
    return path;
}

const void* TryLoadPrivateModule(const char* file, const char* entry, std::string& why) {
    const std::string path = PrivateFile(file);
    // RTLD_NOW makes an unresolved function fail here, not in a later call; RTLD_NODELETE keeps
    // the module's code mapped for pointers into it.
    void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    using Entry = const void* (*)();
    const auto answer = handle ? reinterpret_cast<Entry>(::dlsym(handle, entry)) : nullptr;
    const void* table = answer ? answer() : nullptr;
    if (!table) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* error = ::dlerror();
        std::string reason = error ? error : "the program's own file is not found";
        // The loader's message names the file too: said once.
        if (!path.empty() && reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
        why = "can't load " + (path.empty() ? std::string(file) : path) + ": " + reason;
    }
    return table;
}

const void* LoadPrivateModule(const char* file, const char* entry) {
    std::string why;
    const void* table = TryLoadPrivateModule(file, entry, why);
    if (!table) {
        std::fprintf(stderr, "pagivox-tool: %s\n", why.c_str());
        std::exit(1);
    }
    return table;
}

}  // namespace pagivox::tool
