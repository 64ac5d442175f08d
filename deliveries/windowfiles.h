// The record files one window of the deliveries works with: its own file's relation where the
// window opens it, and the files it reads beside it (each one that opens); and the window's
// closing steps, which close them again and leave its answer.
#pragma once

#include <initializer_list>
#include <vector>

namespace rt {
class FileManager;
class RelationManager;
} // namespace rt

namespace zrv05 {

class WindowFiles
{
public:
    // Opens `own` (when given) and then, when it opened, each of `beside` that opens.
    explicit WindowFiles(std::initializer_list<rt::FileManager *> beside, rt::RelationManager *own = nullptr);
    WindowFiles(const WindowFiles &) = delete;
    WindowFiles &operator=(const WindowFiles &) = delete;

    // False when `own` could not be opened: the window does not open (see notOpened()).
    bool ok() const { return m_ok; }
    // The closing steps: the files opened beside closed in reverse order, then `own`; the answer
    // left in GLOBALRESPONSE, with GLOBALREQUEST cleared too when `endRequest`. Returns `answer`.
    int close(int answer, bool endRequest = false);
    // The answer of a window that could not open: no request left and Cancelled as its response.
    static int notOpened();

private:
    rt::RelationManager *m_own = nullptr;
    std::vector<rt::FileManager *> m_opened;
    bool m_ok = true;
};

} // namespace zrv05
