// Rebuilding the keys (indexes) of a keyed file from its records, key by key, with progress and
// a way to stop.
//
// The whole rebuild is one exclusive transaction on the file's database: it is refused, not
// waited for beyond a second, while another connection (another thread or process) writes to
// the database, and a rebuild that is stopped or fails is rolled back, so the stored keys and
// records stay exactly as they were. Readers of other connections go on reading meanwhile.
#pragma once

#include <functional>

#include <QString>

#include "runtime_export.h"

namespace rt {

class RecordFile;

// Where a rebuild is: key `key` (0-based) of `keys`, named `label` (the declared key's name, or
// the stored index's name for an index the declaration does not name), and an estimate of the
// whole rebuild's share done, 0..100 (0 while the first key has just begun).
struct KeyBuildProgress
{
    int key = 0;
    int keys = 0;
    QString label;
    int percent = 0;
};

enum class KeyBuildResult {
    Built,    // every key rebuilt and committed
    Stopped,  // the progress function asked to stop: nothing changed; the file's error is clear
    Failed,   // nothing changed; the reason is the file's error (FileLocked: another connection
              // holds the database)
};

// Rebuilds every key of `file`, which must be open for writing and not inside a transaction of
// its thread. `progress` (may be empty) is called on the calling thread when each key begins
// and often while it is built; returning false stops the rebuild at once. A text-line file has
// no keys: Built at once.
ORVA_RUNTIME_EXPORT KeyBuildResult buildAllKeys(RecordFile &file,
                                                const std::function<bool(const KeyBuildProgress &)> &progress);

} // namespace rt
