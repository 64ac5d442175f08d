// A small data set of four related files for the record driver's tests, its helper program and
// its benchmark: farms, their lands, the lands' blocks, and notes that name a farm by code.
//
//   Farm --FarmNumber--> Land --LandNumber--> Block
//     \---FarmCode-----> Note
//
// The farm's number is a ULONG and the land's link to it a SHORT, so the cascade assigns across
// integer types. The rules of each relation are chosen per test before the first write.
#pragma once

#include <memory>
#include <random>

#include <QString>

#include "runtime/core/threadcontext.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/relationmanager.h"

namespace rt::test {

#pragma pack(push, 1)
struct FarmRecord
{
    quint32 FarmNumber;         // auto-number
    char FarmCode[4];           // unique, case-insensitive
    char Description[20];       // duplicates
    char Tag[6];                // unique, case-sensitive
    unsigned char Area[5];      // DECIMAL 5,2
    unsigned char Started[4];   // DATE
};
static_assert(sizeof(FarmRecord) == 43);

struct LandRecord
{
    qint32 LandNumber;          // auto-number
    qint16 FarmNumber;          // link to the farm (SHORT against the farm's ULONG)
    char LandCode[4];           // duplicates, case-insensitive
    double Size;
};
static_assert(sizeof(LandRecord) == 18);

struct BlockRecord
{
    quint32 LandNumber;
    quint16 BlockNo;            // auto-numbered per land
    char Description[10];
};
static_assert(sizeof(BlockRecord) == 16);

struct NoteRecord
{
    qint32 NoteId;              // auto-number
    char FarmCode[4];           // link to the farm by code
    char Text[30];
};
static_assert(sizeof(NoteRecord) == 38);
#pragma pack(pop)

const FileDecl &farmDecl();
const FileDecl &farmAliasDecl(); // "FarmB" over the farm table
const FileDecl &landDecl();
const FileDecl &blockDecl();
const FileDecl &noteDecl();

// Keys by declaration order.
namespace farmkey { constexpr int Number = 0, Code = 1, Description = 2, Tag = 3; }
namespace landkey { constexpr int Number = 0, FarmLand = 1, Code = 2; }
namespace blockkey { constexpr int LandBlock = 0; }
namespace notekey { constexpr int Id = 0, FarmCode = 1; }

struct Rules
{
    RelationRule farmLandUpdate = RelationRule::Cascade;
    RelationRule farmLandDelete = RelationRule::Restrict;
    RelationRule landBlockUpdate = RelationRule::Cascade;
    RelationRule landBlockDelete = RelationRule::Restrict;
    RelationRule farmNoteUpdate = RelationRule::Cascade;
    RelationRule farmNoteDelete = RelationRule::Clear;
};

// Writes `text` into a STRING field of `size` bytes (Windows-1252, blank-padded).
void setText(char *field, int size, const QString &text);
template<int N> void setText(char (&field)[N], const QString &text) { setText(field, N, text); }
// A STRING field's text without trailing blanks.
QString text(const char *field, int size);
template<int N> QString text(const char (&field)[N]) { return text(field, N); }

// The four files with their buffers and managers, as one procedure thread holds them, in the
// data-set directory `dir`.
class FixtureFiles
{
public:
    FixtureFiles(const QString &dir, const Rules &rules = Rules());
    ~FixtureFiles();

    FarmRecord farm{};
    FarmRecord farmB{};
    LandRecord land{};
    BlockRecord block{};
    NoteRecord note{};

    RecordFile farmFile;
    RecordFile farmBFile;
    RecordFile landFile;
    RecordFile blockFile;
    RecordFile noteFile;

    FileManager accessFarm;
    FileManager accessFarmB;
    FileManager accessLand;
    FileManager accessBlock;
    FileManager accessNote;

    std::unique_ptr<RelationManager> relateFarm;
    std::unique_ptr<RelationManager> relateFarmB;
    std::unique_ptr<RelationManager> relateLand;
    std::unique_ptr<RelationManager> relateBlock;
    std::unique_ptr<RelationManager> relateNote;

    // Adds records through the file managers (asserting success); each returns its number.
    quint32 addFarm(const QString &code, const QString &description = QString());
    qint32 addLand(quint32 farmNumber, const QString &code, double size = 1.0);
    quint16 addBlock(quint32 landNumber, const QString &description = QString());
    qint32 addNote(const QString &farmCode, const QString &text);
};

// A procedure thread's context of its own for the life of the object, made current; its
// connections close when it goes, and the context current before is current again.
class ThreadScope
{
public:
    explicit ThreadScope(int number = 2);
    ~ThreadScope();

private:
    std::unique_ptr<ThreadContext> m_context;
    ThreadContext *m_previous;
};

// A four-character code of capitals and digits, for generated land codes.
QString randomCode(std::mt19937 &random);

// Fills the land file of `files` with `count` lands (numbers 1..count, farms and codes drawn
// from a fixed seed) in one transaction, unless it holds exactly that many already. The
// benchmarks share one generated million-record file this way; any failure stops the program.
void fillBigLandFile(FixtureFiles &files, qint64 count);

} // namespace rt::test
