// Code mapping of staged sales rows: the combination of a row's service texts looked up in the
// learned mappings of QzA92, learned again when the user maps a row by hand, and the defaults a
// new combination takes field by field. Works on the calling thread's QzA91 and QzA92 buffers;
// no window.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QtGlobal>

#include "base/dictionary/importfiles.h"
#include "zrv06_export.h"

namespace zrv06::imports {

// The staged row in the QzA91 buffer takes the own numbers and count of the first learned
// mapping of its whole combination (case-sensitive). False when none is learned: the row is
// unchanged. Nothing is written.
[[nodiscard]] ORVA_ZRV06_EXPORT bool applyLearnedMapping();
// The learned mappings of the combinations met in one pass over the staged rows, each looked up
// once: valid while nobody can change them (inside one transaction over the staged rows, which
// holds the data set's writers off); forget() them at its end.
class ORVA_ZRV06_EXPORT LearnedMappings
{
public:
    // As applyLearnedMapping().
    [[nodiscard]] bool apply();
    void forget() { m_known.clear(); }

private:
    std::map<QByteArray, std::optional<QzA92Record>> m_known;
};

// Learns the row in the QzA91 buffer: the first mapping of its combination (added when there is
// none) takes the row's own numbers and count. False when the write failed.
[[nodiscard]] ORVA_ZRV06_EXPORT bool learnMapping();
// Each own number of the row in the QzA91 buffer that is still 0 takes, when its text is not
// blank, the own number of the first learned mapping with the same text for that kind alone
// (letter case ignored). Nothing is written.
ORVA_ZRV06_EXPORT void fillSingleFieldDefaults();

} // namespace zrv06::imports
