// The record files a run of the imports needs, opened for the run without the file managers'
// messages (it may run on a worker thread, which shows nothing) and closed again at its end
// when the run opened them, so that no file stays open on the calling thread; and the files
// whose look-ups a run answers from memory.
#pragma once

#include <initializer_list>
#include <vector>

#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"

namespace zrv06::imports {

class OpenedFiles
{
public:
    // Opens each file that is not open yet; stops at the first that cannot be opened (ok()
    // false, the thread's error status says why).
    explicit OpenedFiles(std::initializer_list<rt::FileManager *> files)
    {
        for (rt::FileManager *f : files) {
            if (f->file().isOpen())
                continue;
            if (!f->file().open()) {
                m_ok = false;
                return;
            }
            m_opened.push_back(&f->file());
        }
    }
    ~OpenedFiles()
    {
        for (rt::RecordFile *f : m_opened)
            f->close();
    }
    OpenedFiles(const OpenedFiles &) = delete;
    OpenedFiles &operator=(const OpenedFiles &) = delete;

    bool ok() const { return m_ok; }

private:
    std::vector<rt::RecordFile *> m_opened;
    bool m_ok = true;
};

// While one lives, what the open files among `files` are asked again by key is answered from
// memory while their data is unchanged (RecordFile::keepLookups).
class KeptLookups
{
public:
    explicit KeptLookups(std::initializer_list<rt::FileManager *> files)
    {
        for (rt::FileManager *f : files) {
            if (!f->file().isOpen())
                continue;
            f->file().keepLookups(true);
            m_kept.push_back(&f->file());
        }
    }
    ~KeptLookups()
    {
        for (rt::RecordFile *f : m_kept)
            f->keepLookups(false);
    }
    KeptLookups(const KeptLookups &) = delete;
    KeptLookups &operator=(const KeptLookups &) = delete;

private:
    std::vector<rt::RecordFile *> m_kept;
};

} // namespace zrv06::imports
