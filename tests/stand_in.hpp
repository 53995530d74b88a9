// A stand-in of the tests' own for what other platforms do beneath the harness, linked into the
// tests on native Linux (stand_in.cpp): it replaces libc's spawn and socket calls in this process
// alone, as the first definition of them, so that no path, loader or sanitizer stands between
// it and the harness. Always, it makes posix_spawn fail whole with EBADF, as Darwin's does, where
// its file actions close a descriptor that is not open (glibc's ignores the close). And while
// FACTORIAL_STAND_IN holds one of these words, it stands in for:
//   late-group   qemu-user's spawn, which can return before the child has joined the process group
//                it asked for: the child joins it a second later;
//   no-group     a child that never joins its group;
//   no-packets   macOS, which has no packet sockets (SOCK_SEQPACKET).
#pragma once

// How many spawns the stand-in has made as `word` (late-group or no-group) asks, so that a test
// can show that what it ran was stood in for.
int spawns_stood_in(const char* word);
