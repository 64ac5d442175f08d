// What the export run (accountingexport.cpp) and Unmark (exportunmark.cpp) share of their record
// files: how long they wait for another station's write, and how a failed read is told.
#pragma once

#include <QString>

#include "base/dictionary/ownrecord.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/recordfile.h"

namespace zrv06::accounting {

// Seconds a run waits for the database while another window or station writes.
constexpr int LockSeconds = 5;

template<typename Record>
using File = zrv01::OwnRecord<Record>;

// A failed read other than the end of the file or a key value that no record holds.
inline bool readError(const rt::RecordFile &file)
{
    const int code = file.errorCode();
    return code != rt::fileerror::NoError && code != rt::fileerror::NoRecord && code != rt::fileerror::NotFound;
}

// The file's description and the database's reason, for a run's error.
inline QString failureOf(const rt::RecordFile &file)
{
    return QStringLiteral("%1: %2").arg(file.decl().description, file.databaseErrorText());
}

} // namespace zrv06::accounting
