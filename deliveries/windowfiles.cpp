// The files and closing steps of a window; see windowfiles.h.
#include "deliveries/windowfiles.h"

#include "base/dictionary/globals.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/relationmanager.h"

namespace zrv05 {

WindowFiles::WindowFiles(std::initializer_list<rt::FileManager *> beside, rt::RelationManager *own)
{
    if (own) {
        m_ok = own->open();
        // m_own is still null and nothing beside it was opened, so a later close() has no file to
        // close.
        if (!m_ok)
            return;
        m_own = own;
    }
    // A file that does not open is skipped and ok() stays true; only opened ones reach close().
    for (rt::FileManager *f : beside)
        if (f->open())
            m_opened.push_back(f);
}

int WindowFiles::close(int answer, bool endRequest)
{
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
        (*it)->close();
    // With the list emptied and m_own nulled below, a second close() closes no file twice.
    m_opened.clear();
    if (m_own)
        m_own->close();
    m_own = nullptr;
    if (endRequest)
        GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = answer;
    return answer;
}

int WindowFiles::notOpened()
{
    GLOBALREQUEST() = 0;
    GLOBALRESPONSE() = ResponseCancelled;
    return ResponseCancelled;
}

} // namespace zrv05
