/*
 * Copies the engine module from the program's resources into a file in memory, has the dynamic
 * loader open it, and calls its entry point for the engine. A failed lookup, copy, load or symbol
 * search ends in CannotLoad, which throws.
 */
#include "flash/ruffle/webkitgtk/ruffle_loader.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "flash/ruffle/webkitgtk/engine_load_error.hpp"
#include "movie/failure.hpp"

namespace vorlenta {

namespace {

constexpr const char* ModuleResource = "/vorlenta/engine/libvorlenta_ruffle_engine.so";
constexpr const char* EntryPoint = "vorlenta_start_ruffle_engine";

[[noreturn]] void CannotLoad(const std::string& why) {
    throw Failure(EngineLoadError(why));
}

// The module is loaded from memory, through an anonymous file: nothing is written to disk.
void* LoadEmbeddedModule() {
    GBytes* bytes = g_resources_lookup_data(ModuleResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        CannotLoad("it is missing from the program");
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    const int file = memfd_create("vorlenta-ruffle-engine", MFD_CLOEXEC);
    if (file < 0) {
        // Kept before the unref, which may change errno.
        const int error = errno;
        g_bytes_unref(bytes);
        CannotLoad(std::string("cannot make a file in memory for it: ") + std::strerror(error));
    }
    int error = 0;
    // A write may take only part: of 10 bytes, 4 written leave 6 to write from offset 4. EINTR
    // changes neither done nor error, so the same bytes are tried again; a count of 0 becomes an
    // error, or the loop could spin for good.
    for (gsize done = 0; error == 0 && done < size;) {
        const ssize_t count = write(file, data + done, size - done);
        if (count > 0) {
            done += static_cast<gsize>(count);
        } else if (count == 0) {
            error = ENOSPC;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    g_bytes_unref(bytes);
    if (error != 0) {
        close(file);
        CannotLoad(std::string("cannot write it to memory: ") + std::strerror(error));
    }
    // dlopen takes a path, not a descriptor, hence /proc/self/fd. RTLD_NOW makes an unresolved
    // function fail here, where it can be reported, not at its first call.
    void* module = dlopen(("/proc/self/fd/" + std::to_string(file)).c_str(),
                          RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    close(file);
    if (module == nullptr) {
        CannotLoad(dlerror());
    }
    return module;
}

}  // namespace

std::unique_ptr<RuffleEngine> LoadRuffleEngine(RuffleControl& control,
                                               RuffleEngine::EngineFailure onEngineFailure) {
    void* module = LoadEmbeddedModule();
    // The cast is unchecked: the module's function must keep the exact signature of
    // StartRuffleEngine, and its extern "C" name.
    auto start = reinterpret_cast<StartRuffleEngine>(dlsym(module, EntryPoint));
    if (start == nullptr) {
        CannotLoad(std::string(EntryPoint) + " is missing");
    }
    return std::unique_ptr<RuffleEngine>(start(control, std::move(onEngineFailure)));
}

}  // namespace vorlenta
