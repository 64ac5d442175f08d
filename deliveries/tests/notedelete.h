// A note deleted as the notes list deletes it: its lines read first, then the note in the MrDelNH
// buffer with those lines.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "base/dictionary/tradefiles.h"
#include "deliveries/notes/deliverydeletes.h"

namespace deliverytest {

inline zrv05::DeleteResult deleteNoteAsRead()
{
    std::vector<MrDelNDRecord> read;
    EXPECT_TRUE(zrv05::readNoteLines(qint32(DELNH().HAutoNumber), &read));
    return zrv05::deleteDeliveryNote(read);
}

} // namespace deliverytest
