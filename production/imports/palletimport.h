// The pallet file's import into the pallet files: every line after the header line becomes, or
// adds to, a pallet of MrPallet and one of its contents in MrPallC, the service's grade and farm
// codes translated into the data set's own. A pallet the import adds waits for its delivery note
// with mark 3 (see palletnotes.h).
//
// The codes are stored as the file gives them, on file or not (rt::ReferencesNotChecked): a pallet
// whose code is not on file waits, with a warning, when the notes are made (palletnotes.h).
//
// Reading a file twice must change nothing, so a content that was already on file before this
// import leaves its line unread: neither the content's cartons nor the pallet's change. Lines of
// one file for the same content add up.
#pragma once

#include <atomic>
#include <functional>

#include <QList>
#include <QStringList>

#include "production/imports/importfile.h"
#include "zrv06_export.h"

namespace zrv06::imports {

// The marks a pallet goes through here: imported and waiting for its delivery note, then on one.
constexpr quint8 PalletWaitingForNote = 3;
constexpr quint8 PalletOnDeliveryNote = 2;

// How far a long run has come: `handled` of `total` steps (called on the thread that runs it).
using RunProgress = std::function<void(qint64 handled, qint64 total)>;

struct PalletFileRead
{
    bool ok = false;              // false: nothing of the file is stored (`error` says why, or cancelled)
    bool cancelled = false;
    int linesRead = 0;            // lines that added or changed a pallet
    int linesKnown = 0;           // lines whose content was on file before: left as they are
    int palletsAdded = 0;
    RejectedLines rejected;       // lines refused (no pallet number, no date, no cartons): when
                                  // there are any, nothing of the file is stored
    QString error;
};

// Reads `lines` (the first is the header line and is passed over) in one transaction over
// MrPallet and MrPallC, when every line can be read: a refused line, a write that fails, or
// `cancel` set meanwhile, leaves the pallet files as they were.
// Opens what it reads without messages, so that it may run on a worker thread.
[[nodiscard]] ORVA_ZRV06_EXPORT PalletFileRead readPalletLines(const ImportLines &lines,
                                                               const std::atomic<bool> *cancel = nullptr,
                                                               const RunProgress &progress = {});

} // namespace zrv06::imports
