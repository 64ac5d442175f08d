// Names of the files that the previewer writes: cleaning a typed name, a unique report name,
// and the full name a writer uses. Paths follow POSIX rules: "/" separates folders ("\" typed
// by a user is read as "/"), an absolute path starts with "/".
#pragma once

#include <QString>
#include <QStringList>

#include "runtime_export.h"

namespace rt::office {

// Where a name without a folder goes (the previewer's DEFAULTFILEPATH and DEFAULTFILEPATHNAME).
struct DefaultFolder
{
    int defaultFilePath = -1;    // -2: `folderName`; -1: the current directory; 0 or 16: the
                                 // desktop; 5: the documents folder; any other: the home folder
    QString folderName;          // the folder for -2
};

// CLEANFILENAME: the folder part (up to the last "/") is kept, or becomes the default folder
// when there is none, and ends in "/"; in the file part every character below 32 and every
// " * / : ; < > ? \ | becomes "_"; unless `allowCommas`, every "," becomes "_" too. Trailing
// blanks are dropped. Never fails; an empty file part stays empty (see hasFilePart).
ORVA_RUNTIME_EXPORT QString cleanFileName(const QString &name, const DefaultFolder &folder,
                                          bool allowCommas = false);

// True when `name` names a file, not only a folder (the part after the last "/" is not empty).
ORVA_RUNTIME_EXPORT bool hasFilePart(const QString &name);

// GETUNIQUEREPORTNAME: `word` & "-" & a random number from 100000 to 999999 & ".pdf", tried up to
// ten times until no such file exists in the current directory; the tenth name when all exist.
// `word` is the translated word "report".
ORVA_RUNTIME_EXPORT QString uniqueReportName(const QString &word);

// The full name a writer gives its file: `extension` (".xlsx") appended when the file part has
// no extension, the current directory put in front of a relative name.
ORVA_RUNTIME_EXPORT QString writerFileName(const QString &name, const QString &extension);

// True when `fullName` is a file the program owns in one of `ownDirectories` (the program
// directory and the data-set directories): a database with its "-wal" and "-shm" files (".vrx"),
// or a settings file (".ini"), whatever the case of the name. Output never replaces such a file.
// Directories are compared after resolving "." and ".." and symbolic links.
ORVA_RUNTIME_EXPORT bool isProgramFile(const QString &fullName, const QStringList &ownDirectories);

// A name in the folder of `fullName` that no file has yet: its base name, "-", a random number
// from 100000 to 999999 and its extension ("/x/report.pdf" gives "/x/report-123456.pdf").
ORVA_RUNTIME_EXPORT QString uniqueFileNameBeside(const QString &fullName);

} // namespace rt::office
