// What a record refers to: the records of other files that its fields name (a grade's number in a
// delivery line, an agent's code in a delivery address), as the dictionary declares them. Every
// write of a record (an insert, a change, a bulk insert) checks inside its transaction that each
// record it refers to is on file; one gone refuses the write with nothing written, the thread's
// error status fileerror::ReferenceGone and a text naming the record gone as its user knows it
// ("The grade G1 was deleted by another station."). A reference whose fields hold 0 or blanks is
// none. Inside one transaction a record found once is not read again (the write lock keeps it).
// This is one of the checks every write makes; the top of recordfile.h lists them all.
//
// The dictionary declares them once for the process, before the first write:
//
//   rt::nameRecords(mrGrade(), "grade", "graad", "Grade:GradeCode");
//   rt::addReference(mrDelND(), mrGrade(), {{"Grade:GradeNumber", "DelND:GradeNumber"}});
//
// A change checks only the references whose fields it changes: the others were on file when the
// record was read, and the parents' delete rules keep them.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "runtime_export.h"

namespace rt {

struct FileDecl;

// One reference of a file's records: the parent file and the pairs of linking fields.
struct Reference
{
    const FileDecl *parent = nullptr;
    std::vector<int> parentFields;
    std::vector<int> childFields;
};

// Declares that records of `child` refer to a record of `parent` through the pairs (parent's
// field, child's field). References to a file of another database (the shared files) and from a
// thread's work file are not checked and are left out.
ORVA_RUNTIME_EXPORT void addReference(const FileDecl &child, const FileDecl &parent,
                                      const std::vector<std::pair<QString, QString>> &pairs);
// How the user knows a record of `parent`: a noun in each language and the field that holds its
// code ("grade", "graad", "Grade:GradeCode"); without it the file's description names it.
ORVA_RUNTIME_EXPORT void nameRecords(const FileDecl &parent, const QString &english,
                                     const QString &afrikaans, const QString &codeField);

// How the user knows records of `child` that hold a record of another file (refer to it or go
// with it), as a refused delete names them: a phrase in each language in which "%1" stands for
// the value of `field` in the record found ("lines of delivery note %1", "reëls van
// afleweringsbrief %1", "DelND:DNNumber"); without `field`, the phrase as it stands.
ORVA_RUNTIME_EXPORT void nameHolders(const FileDecl &child, const QString &english, const QString &afrikaans,
                                     const QString &field = QString());
// That name of `record`, a record of `file`, in the user's language; empty when nameHolders()
// gave its file none or the record's `field` is blank.
ORVA_RUNTIME_EXPORT QString holdersNameForUser(const FileDecl &file, const unsigned char *record);

// The references of `child`'s records (empty when none are declared).
ORVA_RUNTIME_EXPORT const std::vector<Reference> &referencesOf(const FileDecl &child);
// Whether any of `fields` of `parent` (or of the file it is an alias of) is one that a reference
// of another file's records links by: a change to it may leave a record naming the old values.
ORVA_RUNTIME_EXPORT bool linksBy(const FileDecl &parent, const std::vector<int> &fields);

// While one lives, the calling thread's writes do not look for what their records refer to: for
// writes that carry records as they stand (the children a relation rule moves with their parent,
// which is written after them in the same frame; the conversion of an older data set; the pallet
// import, which stores its file's codes as given, as the dictionary's list of lifted relations
// says), and for tests that must store records naming nothing on file, as data from before or an
// import may hold them.
class ORVA_RUNTIME_EXPORT ReferencesNotChecked
{
public:
    ReferencesNotChecked();
    ~ReferencesNotChecked();
    ReferencesNotChecked(const ReferencesNotChecked &) = delete;
    ReferencesNotChecked &operator=(const ReferencesNotChecked &) = delete;
};

// How the user knows `record`, a record of `file`, in the user's language: the noun and code that
// nameRecords() gave its file ("market KM", "mark KM"); the file's description where it gave
// none, and the noun alone where the record has no code.
ORVA_RUNTIME_EXPORT QString recordNameForUser(const FileDecl &file, const unsigned char *record);

// "The grade G1 was deleted by another station." in the user's language: the record of
// `reference.parent` that the values of `record` (a record of the child file) name. `known`, when
// given, is a record of the parent file that holds the code (one read earlier); else the values
// themselves name it.
ORVA_RUNTIME_EXPORT QString referenceGoneText(const FileDecl &child, const Reference &reference,
                                              const unsigned char *record,
                                              const unsigned char *known = nullptr);

} // namespace rt
