// The shipped account types and their first-start copy into the program directory.
#include "masterdata/accounttypes.h"

#include <cstring>

#include <QDir>

#include "base/dictionary/agentfiles.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"

namespace zrv04 {
namespace {

struct ShippedType
{
    quint16 number;
    const char *english;
    const char *afrikaans;
};

// The numbers the market-deduction and sales rules read from an account.
constexpr ShippedType ShippedTypes[] = {
    {1, "Fixed Amount", "Vaste bedrag"},
    {2, "Percentage", "Persentasie"},
    {3, "Fixed per Bag", "Vas per sak"},
    {4, "Fixed per Kg", "Vas per kg"},
    {5, "Income Account", "Inkomsterekening"},
};

bool installOne(const QString &diskName, bool afrikaans)
{
    rt::FileDecl decl = ACCESS_MrA01().file().decl();
    decl.diskName = diskName;
    decl.diskNameSource = nullptr;
    MrA01Record row{};
    rt::RecordFile file(decl, &row);
    if (!file.open())
        return false;
    bool written = true;
    if (file.records() == 0) {
        // One transaction: a start cut short leaves none of the types, never some, and the five
        // rows cost one write to the disk instead of five.
        rt::Transaction transaction;
        written = transaction.begin(5, {&file});
        for (const ShippedType &t : ShippedTypes) {
            if (!written)
                break;
            row.TypeOfDeduction = t.number;
            const QByteArray text = QString::fromUtf8(afrikaans ? t.afrikaans : t.english).toLatin1();
            std::memset(row.Description, ' ', sizeof row.Description);
            std::memcpy(row.Description, text.constData(), size_t(text.size()));
            written = file.add();
        }
        written = written && transaction.commit();
    }
    file.close();
    return written;
}

} // namespace

bool installAccountTypes(const QString &programDir)
{
    if (programDir.isEmpty() || !QDir().mkpath(programDir))
        return false;
    const bool english = installOne(programDir + QStringLiteral("/MrA01e"), false);
    const bool afrikaans = installOne(programDir + QStringLiteral("/MrA01a"), true);
    return english && afrikaans;
}

} // namespace zrv04
