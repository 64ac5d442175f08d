/*
 * Fills three files in a single transaction: one note record, then a delivery line and an advice
 * per pass of the loop. The callers' callbacks work on the shared record buffers between the
 * clearing and the add, so they can override the values set here. Any failure ends in qFatal,
 * before the commit.
 */
#include "base/dictionary/tests/largenote.h"

#include <QtGlobal>

#include "base/dictionary/tradefiles.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace dicttest {

namespace {

void setText(char *field, int size, const QByteArray &text)
{
    // Pads with blanks and cuts what is too long: "D1" in four bytes is stored as "D1" and two
    // blanks.
    for (int i = 0; i < size; ++i)
        field[i] = i < text.size() ? text[i] : ' ';
}

} // namespace

void writeLargeNote(const QByteArray &number, qint64 lines, const std::function<void()> &note,
                    const std::function<void(qint64)> &line)
{
    rt::RecordFile &notes = ACCESS_MrDelNH().file();
    rt::RecordFile &detail = ACCESS_MrDelND().file();
    rt::RecordFile &advices = ACCESS_MrSAdv().file();
    if (!ACCESS_MrDelNH().open() || !ACCESS_MrDelND().open() || !ACCESS_MrSAdv().open())
        qFatal("cannot open the delivery files");
    rt::Transaction t;
    if (!t.begin(5, {&notes, &detail, &advices}))
        qFatal("no transaction");
    notes.clearBuffer();
    DELNH().HAutoNumber = 1;
    setText(DELNH().DNNumber, int(sizeof DELNH().DNNumber), number);
    DELNH().DNDate = 80000;
    note();
    if (!notes.add())
        qFatal("add failed");
    for (qint64 l = 1; l <= lines; ++l) {
        // Cleared on each pass, so that a figure the callback leaves unset doesn't carry over from
        // the line before.
        detail.clearBuffer();
        advices.clearBuffer();
        DELND().HAutoNumber = 1;
        DELND().ItemAutoNumber = qint32(l);
        SADV().ItemAutoNumber = qint32(l);
        line(l);
        if (!detail.add() || !advices.add())
            qFatal("add failed");
    }
    if (!t.commit())
        qFatal("commit failed");
    ACCESS_MrSAdv().close();
    ACCESS_MrDelND().close();
    ACCESS_MrDelNH().close();
}

} // namespace dicttest
