// The data dictionary: the declaration of every record file of the system, and each procedure
// thread's record buffers, file managers and relation managers. Every library reaches the record
// files through this header and the group headers beside it.
//
// How procedure code reaches a file (MrLand, prefix Land, as the example):
//
//   #include "base/dictionary/farmfiles.h"     // the group header that declares the file
//
//   LAND()               MrLandRecord &   this thread's record buffer (LAND:RECORD); members are
//                                          the field names after the prefix: LAND().LandNumber
//   ACCESS_MrLand()      rt::FileManager & this thread's file manager (ACCESS:MRLAND): open, read
//                                          by key, insert, change, delete one record
//   RELATE_MrLand()      rt::RelationManager &  this thread's relation manager (RELATE:MRLAND):
//                                          open with the related files, change and delete under
//                                          the relation rules
//   LAND_LANDNUMBERKEY   int               key number for keyed reads (LAND:LANDNUMBERKEY)
//
// The record accessor is named after the file's prefix in capitals, the manager accessors after
// the label as written; aliases have their own (ACSALE(), ACCESS_MrAcSale()). Memos are kept by
// the record file: ACCESS_MrSeas().file().memo(). Generic code (conversion, support browser)
// uses zrv01::fileDecl(), zrv01::access() and zrv01::relate() with a FileId.
//
// Per-thread state: each procedure thread has its own buffers, open files and managers, created
// by zrv01::DictionaryInit when the thread starts and destroyed by zrv01::DictionaryKill when it
// ends (the library registers both as thread hooks; see datalibrary.h). A thread that reaches the
// dictionary without them (a context made without its start hooks) gets them at its first use.
// Declarations are built once per process and shared by every thread.
//
// The shared files QzS90, QzS92 and MrA01 open under the names in GLO_SYS90(), GLO_SYS92() and
// GLO_A01() (sharedfilenames.h) as they stand at each open.
#pragma once

#include <QtGlobal>

#include "zrv01_export.h"

namespace rt {
class FileManager;
class RelationManager;
class RecordFile;
class ThreadContext;
struct FileDecl;
enum class RelationRule : quint8;
} // namespace rt

namespace zrv01 {

// Creates the calling thread's buffers and managers of every record file (nothing when it has
// them already); each file manager reports through GlobalErrors().
ORVA_ZRV01_EXPORT void DictionaryInit();
// Kills and frees the calling thread's managers, closing its files.
ORVA_ZRV01_EXPORT void DictionaryKill();
// The same for a given thread (the thread hooks run them for the thread that starts or ends).
void dictionaryInit(rt::ThreadContext &context);
void dictionaryKill(rt::ThreadContext &context);

// Every record file, in declaration order.
enum class FileId : quint8 {
    MrFarm, // 0
    MrLand, // 1
    MrCrop, // 2
    MrCropV, // 3
    MrGrade, // 4
    MrPack, // 5
    MrCount, // 6
    MrPackItem, // 7
    MrPStore, // 8
    MrPick, // 9
    MrSeas, // 10
    MrHist, // 11
    MrLndAct, // 12
    MrActHd, // 13
    MrActDt, // 14
    MrAgent, // 15
    MrAgnDel, // 16
    MrMark, // 17
    MrMDed, // 18
    MrAccs, // 19
    MrAcSale, // 20
    MrA01, // 21
    MrVat, // 22
    MrTrans, // 23
    MrTranCo, // 24
    MrTransT, // 25
    MrAvePr, // 26
    MrATrgt, // 27
    MrAEval, // 28
    MrSupp, // 29
    MrItem, // 30
    MrItBUp, // 31
    MrItSum, // 32
    MrPurcH, // 33
    MrPurcD, // 34
    MrSPay, // 35
    MrPalH, // 36
    MrPallet, // 37
    MrPallC, // 38
    MrPalD, // 39
    MrPalT, // 40
    MrDelNH, // 41
    MrDelND, // 42
    MrSAdv, // 43
    MrPayH, // 44
    MrPayD, // 45
    MrPayDA, // 46
    MrPayC, // 47
    MrNotes, // 48
    MrDNNote, // 49
    MrMemo, // 50
    MrRecon, // 51
    QzA90, // 52
    QzA91, // 53
    QzA92, // 54
    QzA93, // 55
    QzA94, // 56
    QzS90, // 57
    QzS92, // 58
    MrSpec, // 59
    MrSpes, // 60
    MrSum, // 61
    MrW50, // 62
};
constexpr int FileCount = 63;

// The declaration of a file (shared by every thread).
ORVA_ZRV01_EXPORT const rt::FileDecl &fileDecl(FileId id);
// The file whose label is `label` (case-insensitive); false when there is none.
ORVA_ZRV01_EXPORT bool findFile(const char *label, FileId *id);

// The calling thread's record file, file manager and relation manager of `id`.
ORVA_ZRV01_EXPORT rt::RecordFile &recordFile(FileId id);
ORVA_ZRV01_EXPORT rt::FileManager &access(FileId id);
ORVA_ZRV01_EXPORT rt::RelationManager &relate(FileId id);
// Whether `context` has its dictionary (between DictionaryInit and DictionaryKill).
ORVA_ZRV01_EXPORT bool hasDictionary(const rt::ThreadContext &context);

// The calling thread's record buffer of `id`: raw bytes, and as its packed struct.
ORVA_ZRV01_EXPORT unsigned char *recordBuffer(FileId id);
template<typename Record>
Record &record(FileId id);

// One linking pair of a relation: the parent's field equals the child's.
struct LinkPairDecl
{
    const char *parentField; // "Farm:FarmNumber"
    const char *childField;  // "Land:FarmNumber"
};

// One relation between two files: a child record belongs to the parent whose linking fields all
// equal its own, found through the child's linking key. A relation has one to three linking
// pairs; the unused ones are null.
struct RelationDecl
{
    static constexpr int MaxLinks = 3;

    FileId parent;
    FileId child;
    rt::RelationRule onUpdate;
    rt::RelationRule onDelete;
    const char *childKey; // "Land:FarmNumberKey"
    LinkPairDecl links[MaxLinks];

    int linkCount() const
    {
        int n = 0;
        while (n < MaxLinks && links[n].parentField)
            ++n;
        return n;
    }
};

// Every relation, grouped by parent in declaration order and in each parent's order of
// registration.
ORVA_ZRV01_EXPORT const RelationDecl *relations(int *count);
// Whether the child of `relation` is checked where it is written (its parent on file inside the
// write's transaction, see rt::addReference); checked wherever it is written but by one flow that
// carries the data as it stands under rt::ReferencesNotChecked (CheckedButLifted, `why` names the
// flow and says why); or written by a flow that must carry the data as it stands where no write's
// transaction can hold its parent (AsStored, `why` then says why). Neither and Both are faults of
// the dictionary's lists.
enum class ReferenceCheck : quint8 { Checked, CheckedButLifted, AsStored, Neither, Both };
ORVA_ZRV01_EXPORT ReferenceCheck referenceCheck(const RelationDecl &relation, const char **why = nullptr);
// The files that `id` is a child of, in the order they are made reachable.
ORVA_ZRV01_EXPORT const FileId *parentsOf(FileId id, int *count);

template<typename Record>
Record &record(FileId id)
{
    return *reinterpret_cast<Record *>(recordBuffer(id));
}

} // namespace zrv01
