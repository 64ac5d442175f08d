// The program's keeping files of a data set; see keepingfiles.h.
#include "base/dictionary/keepingfiles.h"

#include "runtime/records/filedecl.h"

namespace zrv01 {

// Declares the four small files that the program keeps in a data set's database for its own runs.
// Each declaration is built in a local static at the first call and returned by reference, so the
// addresses that keepingFiles() lists stay the same from call to call. Fields are named in the
// order of the packed records in the header, whose sizes go to build(), so a field changed in one
// place must be changed in the other; memo text has no member there.
const rt::FileDecl &exportJournalDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzExpJ"), QStringLiteral("ExpJ"),
                                                         QStringLiteral("Export files being put in place"))
                                         .diskName(QStringLiteral("QZEXPJ"))
                                         .field(QStringLiteral("ExpJ:Written"), rt::FieldType::Long)
                                         .memo(QStringLiteral("ExpJ:Names"), 4096, true)
                                         .build(sizeof(ExportJournalRecord));
    return decl;
}

// The record is 1 + 64 + 4 = 69 bytes, with the path outside it in the memo. The unique key joins
// kind and checksum, so the same bytes can be on file once as sales and once as payments.
const rt::FileDecl &stagedFilesDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzImpF"), QStringLiteral("ImpF"),
                                                         QStringLiteral("Market-data files staged"))
                                         .diskName(QStringLiteral("QZIMPF"))
                                         .field(QStringLiteral("ImpF:Kind"), rt::FieldType::Byte)
                                         .string(QStringLiteral("ImpF:Checksum"), 64, QStringLiteral("@s64"))
                                         .field(QStringLiteral("ImpF:Staged"), rt::FieldType::Long)
                                         .memo(QStringLiteral("ImpF:Path"), 4096, true)
                                         .key("ImpF:ContentKey", {"ImpF:Kind", "ImpF:Checksum"},
                                              rt::KeyUnique | rt::KeyCaseSensitive)
                                         .build(sizeof(StagedFileRecord));
    return decl;
}

// Keyed by the same two values as the staged file, so a file and its row range are matched by
// content and a file has one range at most.
const rt::FileDecl &stagedRowsDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzImpR"), QStringLiteral("ImpR"),
                                                         QStringLiteral("Staging rows of the files staged"))
                                         .diskName(QStringLiteral("QZIMPR"))
                                         .field(QStringLiteral("ImpR:Kind"), rt::FieldType::Byte)
                                         .string(QStringLiteral("ImpR:Checksum"), 64, QStringLiteral("@s64"))
                                         .field(QStringLiteral("ImpR:FirstRow"), rt::FieldType::Long)
                                         .field(QStringLiteral("ImpR:LastRow"), rt::FieldType::Long)
                                         .key("ImpR:ContentKey", {"ImpR:Kind", "ImpR:Checksum"},
                                              rt::KeyUnique | rt::KeyCaseSensitive)
                                         .build(sizeof(StagedRowsRecord));
    return decl;
}

// Lines are numbered within a payment, so the line number is unique only together with the
// payment's number.
const rt::FileDecl &paymentFileLinesDecl()
{
    static const rt::FileDecl decl = rt::FileDeclBuilder(QStringLiteral("QzPayF"), QStringLiteral("PayF"),
                                                         QStringLiteral("Payment lines from agents' files"))
                                         .diskName(QStringLiteral("QZPAYF"))
                                         .field(QStringLiteral("PayF:PayAutoNumber"), rt::FieldType::Long)
                                         .field(QStringLiteral("PayF:DetailCostNumber"), rt::FieldType::Long)
                                         .key("PayF:LineKey", {"PayF:PayAutoNumber", "PayF:DetailCostNumber"}, rt::KeyUnique)
                                         .build(sizeof(PaymentFileLineRecord));
    return decl;
}

// The pointers lead to statics and are not the caller's to delete.
std::vector<const rt::FileDecl *> keepingFiles()
{
    return {&exportJournalDecl(), &stagedFilesDecl(), &stagedRowsDecl(), &paymentFileLinesDecl()};
}

} // namespace zrv01
