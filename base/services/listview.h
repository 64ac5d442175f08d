// The view of a report: one master file read in the order of one of its keys, at most one
// file of child rows under it, and files looked up under the master or under the child row. Every
// join is outer: a master record without children still gives one row with the child's buffer
// cleared, and a look-up that finds nothing leaves its buffer cleared. Each row stands in the
// thread's record buffers when next() returns, so the report's controls read the buffers.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "runtime/report/recordsource.h"
#include "zrv01_export.h"

namespace rt {
class FileManager;
class SetRead;
} // namespace rt

namespace zrv01 {

class ORVA_ZRV01_EXPORT ListView final : public rt::RecordSource
{
public:
    ListView(rt::FileManager &master, int key);
    ~ListView() override;

    // Child rows: the records of `file` by `key` whose first component equals the master's
    // linking value, which `link` puts in the child's buffer; `belongs` tells whether the child
    // record read still has the master's value.
    void setChildren(rt::FileManager &file, int key, std::function<void()> link, std::function<bool()> belongs);
    // A look-up after each row: `link` puts the linking value in the buffer, then the record is
    // fetched by `key` (cleared when not found). `underChild`: cleared without a look-up when the
    // row has no child record. Look-ups run in the order added, so one may use another's record.
    void addLookup(rt::FileManager &file, int key, std::function<void()> link, bool underChild = false);

    // Master records for which `keep` answers false are passed over, before their children and
    // look-ups are read. The filter compares the buffer's fields with values the caller holds.
    void setFilter(std::function<bool()> keep);

    // Opens the files for this thread (false when one cannot be opened; the file manager has said
    // why), closes them again.
    [[nodiscard]] bool open();
    void close();

    // The master's progress key: the text of the current row's key field, and the same text of
    // the first and the last master record as a position between 0 and 1.
    void setProgressText(std::function<QString()> text, bool caseSensitive);
    double progressPosition() const;
    double progressLow() const { return m_low; }
    double progressHigh() const { return m_high; }

    [[nodiscard]] bool next() override;
    bool failed() const override { return m_failed; }
    QVariant value(const QString &field) const override;

private:
    struct Lookup
    {
        rt::FileManager *file;
        int key;
        std::function<void()> link;
        bool underChild;
    };
    bool readChild();
    void lookUp(bool haveChild);
    double positionOf(const QString &text) const;

    rt::FileManager &m_master;
    int m_key;
    rt::FileManager *m_child = nullptr;
    int m_childKey = 0;
    std::function<void()> m_childLink;
    std::function<bool()> m_belongs;
    std::vector<Lookup> m_lookups;
    std::function<bool()> m_keep;
    std::function<QString()> m_progressText;
    bool m_caseSensitive = false;
    double m_low = 0;
    double m_high = 1;
    bool m_started = false;
    bool m_inChildren = false;   // the master's children are being read
    bool m_failed = false;
    std::vector<rt::FileManager *> m_opened;
    std::unique_ptr<rt::SetRead> m_read; // the masters with their children, by set
};

} // namespace zrv01
