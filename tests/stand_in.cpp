#include "stand_in.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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
std::map<std::string, int> stood_in;                  // spawns made as each word asked

// libc's own definition, which this one comes before. A static link has none behind it.
template <typename Function> Function* next(const char* name)
{
    auto* function = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
    if (function == nullptr) {
        std::fprintf(stderr, "the tests' stand-in finds no %s behind its own: %s\n", name,
                     dlerror());
        std::abort();
    }
    return function;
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

// Spawns `path` (a file to look up on PATH where `spawn` is posix_spawnp) as asked: one that asks
// for a process group of its own joins it late, through a shell that waits, then runs it under
// setsid, or never.
int spawn_as_asked(decltype(posix_spawn)* spawn, pid_t* pid, const char* path,
                   const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attributes,
                   char* const* argv, char* const* envp)
{
    if (is_refused(actions)) {
        return EBADF;
    }
    short flags = 0;
    const char* word = asked("late-group") ? "late-group" : asked("no-group") ? "no-group" : "";
    if (attributes == nullptr || posix_spawnattr_getflags(attributes, &flags) != 0 ||
        (flags & POSIX_SPAWN_SETPGROUP) == 0 || *word == '\0') {
        return spawn(pid, path, actions, attributes, argv, envp);
    }
    {
        const std::lock_guard<std::mutex> held(lock);
        ++stood_in[word];
    }
    posix_spawnattr_t groupless = *attributes;  // glibc's holds no pointer
    posix_spawnattr_setflags(&groupless, static_cast<short>(flags & ~POSIX_SPAWN_SETPGROUP));
    if (std::strcmp(word, "no-group") == 0) {
        return spawn(pid, path, actions, &groupless, argv, envp);
    }
    std::vector<std::string> words = {"sh", "-c", R"(sleep 1; exec setsid "$0" "$@")", path};
    for (char* const* arg = argv + 1; *arg != nullptr; ++arg) {
        words.emplace_back(*arg);
    }
    std::vector<char*> shell;
    shell.reserve(words.size() + 1);
    for (std::string& text : words) {
        shell.push_back(text.data());
    }
    shell.push_back(nullptr);
    return next<decltype(posix_spawn)>("posix_spawn")(pid, "/bin/sh", actions, &groupless,
                                                      shell.data(), envp);
}

}  // namespace

int spawns_stood_in(const char* word)
{
    const std::lock_guard<std::mutex> held(lock);
    return stood_in[word];
}

extern "C" {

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
