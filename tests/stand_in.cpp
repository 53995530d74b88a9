// Loaded into the tests with LD_PRELOAD on Linux, so that the harness meets here what other
// platforms do. Always, Darwin's posix_spawn: a spawn whose file actions close a descriptor that
// is not open fails whole with EBADF, where glibc's ignores the close. And as the words of
// FACTORIAL_STAND_IN ask:
//   late-group   a spawn that returns before the child has joined its own process group, as
//                qemu-user's can: the child joins it half a second later;
//   no-packets   no packet sockets (SOCK_SEQPACKET), as on macOS.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>

namespace {

std::mutex lock;
std::set<const posix_spawn_file_actions_t*> refused;  // the actions that close a closed one

template <typename Function> Function* next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool asked(const char* word)
{
    const char* words = std::getenv("FACTORIAL_STAND_IN");
    return words != nullptr && std::strstr(words, word) != nullptr;
}

bool is_refused(const posix_spawn_file_actions_t* actions)
{
    const std::lock_guard<std::mutex> held(lock);
    return actions != nullptr && refused.count(actions) != 0;
}

// Spawns `path` (a file to look up on PATH where `spawn` is posix_spawnp) as asked, but late to
// join its group where that is asked: through a shell that waits, then runs it under setsid.
int spawn_as_asked(decltype(posix_spawn)* spawn, pid_t* pid, const char* path,
                   const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                   char* const* argv, char* const* envp)
{
    if (is_refused(actions)) {
        return EBADF;
    }
    short flags = 0;
    if (attributes == nullptr || posix_spawnattr_getflags(attributes, &flags) != 0 ||
        (flags & POSIX_SPAWN_SETPGROUP) == 0 || !asked("late-group")) {
        return spawn(pid, path, actions, attributes, argv, envp);
    }
    posix_spawnattr_t late = *attributes;  // glibc's holds no pointer
    posix_spawnattr_setflags(&late, static_cast<short>(flags & ~POSIX_SPAWN_SETPGROUP));
    std::vector<std::string> words = {"sh", "-c", R"(sleep 0.5; exec setsid "$0" "$@")", path};
    for (char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        words.emplace_back(*arg);
    }
    std::vector<char*> shell;
    shell.reserve(words.size() + 1);
    for (std::string& word : words) {
        shell.push_back(word.data());
    }
    shell.push_back(nullptr);
    return next<decltype(posix_spawn)>("posix_spawn")(pid, "/bin/sh", actions, &late, shell.data(),
                                                      envp);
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
    return spawn_as_asked(next<decltype(posix_spawn)>("posix_spawn"), pid, path, actions,
                          attributes, argv, envp);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as above
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    return spawn_as_asked(next<decltype(posix_spawnp)>("posix_spawnp"), pid, file, actions,
                          attributes, argv, envp);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): as above
int socketpair(int domain, int type, int protocol, int ends[2])
{
    if (domain == AF_UNIX && (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_SEQPACKET &&
        asked("no-packets")) {
        errno = EPROTONOSUPPORT;
        return -1;
    }
    return next<decltype(socketpair)>("socketpair")(domain, type, protocol, ends);
}
}
