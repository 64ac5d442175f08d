// A disk that fills up for plain files, without a small file system: while a FileSizeLimit
// lives and has a limit set, no file of this process grows beyond that many bytes. A write past
// the limit fails (EFBIG) or is cut short as on a full disk; SIGXFSZ, which would otherwise end
// the process, is ignored meanwhile. The limit holds for every thread of the process and every
// file, page and settings files included: a test sets it around the one step it fills the disk
// for and lifts it at once.
#pragma once

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace rt::test {

class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        lift();
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // From now on no file grows beyond `bytes`.
    void set(rlim_t bytes)
    {
        rlimit limit = m_before;
        limit.rlim_cur = m_before.rlim_max == RLIM_INFINITY ? bytes : std::min(bytes, m_before.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The disk has room again.
    void lift() { ::setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace rt::test
