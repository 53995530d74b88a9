// Loaded into the tests with LD_PRELOAD on Linux, so that the harness meets Darwin's posix_spawn
// here: a spawn whose file actions close a descriptor that is not open fails whole with EBADF,
// where glibc's ignores the close.
#include <cerrno>
#include <mutex>
#include <set>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>

namespace {

std::mutex lock;
std::set<const posix_spawn_file_actions_t*> refused;  // the actions that close a closed one

template <typename Function> Function* next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool is_refused(const posix_spawn_file_actions_t* actions)
{
    const std::lock_guard<std::mutex> held(lock);
    return actions != nullptr && refused.count(actions) != 0;
}

}  // namespace

extern "C" {

// AddressSanitizer's runtime, where it is a library of its own, stops a program in which another
// library comes before it, as this one does wherever it is preloaded; an option it reads from
// the first library that defines this lets it start. The user's ASAN_OPTIONS still come after.
const char* __asan_default_options()  // NOLINT(bugprone-reserved-identifier)
{
    return "verify_asan_link_order=0";
}

int posix_spawn_file_actions_init(posix_spawn_file_actions_t* actions)
{
    {
        const std::lock_guard<std::mutex> held(lock);
        refused.erase(actions);  // a new set of actions where an old one was
    }
    return next<int(posix_spawn_file_actions_t*)>("posix_spawn_file_actions_init")(actions);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): glibc's are reserved names
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t* actions, int descriptor)
{
    if (fcntl(descriptor, F_GETFD) == -1) {
        const std::lock_guard<std::mutex> held(lock);
        refused.insert(actions);
    }
    return next<int(posix_spawn_file_actions_t*, int)>("posix_spawn_file_actions_addclose")(
        actions, descriptor);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as above
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    if (is_refused(actions)) {
        return EBADF;
    }
    return next<decltype(posix_spawn)>("posix_spawn")(pid, path, actions, attributes, argv, envp);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as above
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    if (is_refused(actions)) {
        return EBADF;
    }
    return next<decltype(posix_spawnp)>("posix_spawnp")(pid, file, actions, attributes, argv, envp);
}
}
