// The files a data set's database keeps for the program's own runs beside the dictionary's record
// files: the accounting export's journal, the market-data files staged with their rows and the
// payment lines from agents' files that a conversion numbered. They
// are declared here, in the one place every program that judges a data set's database can reach.
#pragma once

#include <vector>

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
struct FileDecl;
}

namespace zrv01 {

#pragma pack(push, 1)

// QzExpJ "Export files being put in place": one record per export file; its memo holds the
// temporary name and the export file's name (UTF-8, a line each).
struct ExportJournalRecord
{
    qint32 Written;   // the day the record was written
};

// QzImpF "Market-data files staged": one record per staged file; its memo holds the path it was
// read from (UTF-8).
struct StagedFileRecord
{
    quint8 Kind;         // 1 sales, 2 payments
    char Checksum[64];   // SHA-256 of the file's bytes, as hex
    qint32 Staged;       // the day it was staged
};

// QzImpR "Staging rows of the files staged": the staging rows a file added, kept while none of
// them has been transferred, so that a file zapped before then may be imported again.
struct StagedRowsRecord
{
    quint8 Kind;         // as the file's record
    char Checksum[64];   // as the file's record
    qint32 FirstRow;     // the position of its first staging row
    qint32 LastRow;      // the position of its last staging row
};

// QzPayF "Payment lines from agents' files": one record per payment line that came from an agent's
// payment file and is numbered as the payment form numbers its lines (a conversion of an older data
// set numbered it); a line the transfer wrote keeps its link 0 and needs none.
struct PaymentFileLineRecord
{
    qint32 PayAutoNumber;      // the line's payment
    qint32 DetailCostNumber;   // the line's number within its payment
};

#pragma pack(pop)

static_assert(sizeof(ExportJournalRecord) == 4);
static_assert(sizeof(StagedFileRecord) == 69);
static_assert(sizeof(StagedRowsRecord) == 73);
static_assert(sizeof(PaymentFileLineRecord) == 8);

ORVA_ZRV01_EXPORT const rt::FileDecl &exportJournalDecl();
ORVA_ZRV01_EXPORT const rt::FileDecl &stagedFilesDecl();
ORVA_ZRV01_EXPORT const rt::FileDecl &stagedRowsDecl();
ORVA_ZRV01_EXPORT const rt::FileDecl &paymentFileLinesDecl();

// Every one of them, for a check of what a data set's database may hold.
ORVA_ZRV01_EXPORT std::vector<const rt::FileDecl *> keepingFiles();

} // namespace zrv01
