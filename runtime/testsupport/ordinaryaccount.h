// For a child process of a test that stands for a user who may not read what only its owner, or
// root, may: where the tests run as root (who may read anything), the child drops to the ordinary
// account "nobody" first.
#pragma once

#include <grp.h>
#include <unistd.h>

namespace rt::test {

// Makes the calling process (a child of the test) run as "nobody" where it runs as root; false
// when that fails. Nothing changes for an ordinary account.
inline bool leaveRoot()
{
    constexpr uid_t Nobody = 65534;
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0);
}

} // namespace rt::test
