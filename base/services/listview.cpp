// The reports' view over the thread's record files; see listview.h. The masters and their
// children are read by set (rt::SetRead) and the look-ups are kept for the run
// (RecordFile::keepLookups), so a row costs no query of its own.
#include "base/services/listview.h"

#include <algorithm>

#include "runtime/core/fixedstring.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/setread.h"

namespace zrv01 {

ListView::ListView(rt::FileManager &master, int key)
    : m_master(master)
    , m_key(key)
{
}

ListView::~ListView()
{
    close();
}

void ListView::setChildren(rt::FileManager &file, int key, std::function<void()> link, std::function<bool()> belongs)
{
    m_child = &file;
    m_childKey = key;
    m_childLink = std::move(link);
    m_belongs = std::move(belongs);
}

void ListView::addLookup(rt::FileManager &file, int key, std::function<void()> link, bool underChild)
{
    m_lookups.push_back({&file, key, std::move(link), underChild});
}

void ListView::setFilter(std::function<bool()> keep)
{
    m_keep = std::move(keep);
}

bool ListView::open()
{
    std::vector<rt::FileManager *> files{&m_master};
    if (m_child)
        files.push_back(m_child);
    for (const Lookup &l : m_lookups)
        files.push_back(l.file);
    for (rt::FileManager *f : files) {
        if (std::find(m_opened.begin(), m_opened.end(), f) != m_opened.end())
            continue;
        if (!f->open()) {
            close();
            return false;
        }
        m_opened.push_back(f);
    }
    for (const Lookup &l : m_lookups)
        l.file->file().keepLookups(true);
    m_master.file().set(m_key);
    m_read.reset();
    m_started = false;
    m_inChildren = false;
    return true;
}

void ListView::close()
{
    m_read.reset();
    for (const Lookup &l : m_lookups)
        l.file->file().keepLookups(false);
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
        (*it)->close();
    m_opened.clear();
}

void ListView::setProgressText(std::function<QString()> text, bool caseSensitive)
{
    m_progressText = std::move(text);
    m_caseSensitive = caseSensitive;
    // The first and the last record bound the estimate; reading them leaves the view at its start.
    rt::RecordFile &file = m_master.file();
    file.set(m_key);
    if (file.next()) {
        m_low = positionOf(m_progressText());
        file.set(m_key);
        if (file.previous())
            m_high = positionOf(m_progressText());
    }
    if (m_high <= m_low)
        m_high = m_low + 1e-9;
    file.clearBuffer();
    file.set(m_key);
}

double ListView::positionOf(const QString &text) const
{
    // The text read as a fraction in base 256: the first characters weigh most.
    const QString t = m_caseSensitive ? rt::clipString(text) : rt::foldedString(rt::clipString(text));
    double position = 0;
    double scale = 1;
    for (int i = 0; i < std::min<qsizetype>(t.size(), 6); ++i) {
        scale /= 256;
        position += std::min<int>(t.at(i).unicode(), 255) * scale;
    }
    return position;
}

double ListView::progressPosition() const
{
    return m_progressText ? positionOf(m_progressText()) : 0;
}

bool ListView::readChild()
{
    rt::RecordFile &file = m_child->file();
    if (m_read->nextChild(0) && m_belongs())
        return true;
    if (m_read->failed())
        m_failed = true;
    file.clearBuffer();
    return false;
}

void ListView::lookUp(bool haveChild)
{
    for (const Lookup &l : m_lookups) {
        rt::RecordFile &file = l.file->file();
        file.clearBuffer();
        if (l.underChild && !haveChild)
            continue;
        l.link();
        (void)l.file->fetch(l.key);   // a miss leaves the buffer cleared
    }
}

bool ListView::next()
{
    if (m_failed)
        return false;
    if (m_inChildren && readChild()) {
        lookUp(true);
        return true;
    }
    m_inChildren = false;
    if (m_failed)
        return false;
    if (!m_read) {
        // From where the master file stands now (open() or the progress estimate set it).
        m_read = std::make_unique<rt::SetRead>(m_master.file());
        if (m_child)
            (void)m_read->addChildren(m_child->file(), m_childKey, m_childLink);
        if (m_keep)
            m_read->setFilter(m_keep);
    }
    if (!m_read->nextMaster()) {
        m_failed = m_read->failed();
        return false;
    }
    m_started = true;
    bool haveChild = false;
    if (m_child) {
        haveChild = readChild();
        if (m_failed)
            return false;
        m_inChildren = haveChild;
    }
    lookUp(haveChild);
    return true;
}

QVariant ListView::value(const QString &field) const
{
    (void)field;   // the reports read the record buffers
    return QVariant();
}

} // namespace zrv01
