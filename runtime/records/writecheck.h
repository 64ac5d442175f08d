// A check every write makes as it begins (a transaction's start, or the own transaction of a
// single write): false refuses the write, which fails with fileerror::AccessDenied and the text
// the check put in `why`. The login layer sets one, so that a session whose user was removed at
// another station writes nothing more. It runs on the writing thread and must be cheap; null:
// every write may begin. The top of recordfile.h lists every check a write makes.
#pragma once

#include <QString>

#include "runtime_export.h"

namespace rt {

using WriteCheck = bool (*)(QString *why);
ORVA_RUNTIME_EXPORT void setWriteCheck(WriteCheck check);
// The check set now (null: none), for one that runs it after its own.
ORVA_RUNTIME_EXPORT WriteCheck writeCheck();

// While one lives, the procedure thread it was made on is taking back what its own windows wrote
// early (a Cancel, or a window closing, removing a record written before its OK and what was
// written for it): those writes are not checked, since they only undo what the session wrote
// while it could. Hold one around such a removal only.
class ORVA_RUNTIME_EXPORT UndoingOwnWrites
{
public:
    UndoingOwnWrites();
    ~UndoingOwnWrites();
    UndoingOwnWrites(const UndoingOwnWrites &) = delete;
    UndoingOwnWrites &operator=(const UndoingOwnWrites &) = delete;

private:
    void *m_context;
};

} // namespace rt
