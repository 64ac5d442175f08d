// The support tools' guarded entry: CHECKPASSWORD, the password gate that the frame's "Browse Any
// Table" command starts on a thread of its own, and BrowseAnyTable, the list of the data set's
// record files from which the generic table browser opens one.
//
// The gate's access codes are settings, never part of the program: keys Code1, Code2 and Code3 of
// section [CheckPassword] in the program directory's "AccessCodes.cfg" (out of every data set's
// backup and restore), each the Argon2id hash (see rt::PasswordHash) of a code's decimal digits
// without leading zeros. Without them no code opens the browser.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/support/proattributeclass.h"
#include "base/support/probrowseclass.h"
#include "base/support/prodictionaryclass.h"
#include "zrv01_export.h"

namespace rt {
class Window;
}

extern "C" {
ORVA_ZRV01_EXPORT void CHECKPASSWORD();
ORVA_ZRV01_EXPORT void BrowseAnyTable();
}

namespace zrv01::anytable {

struct FileEntry
{
    const char *label, *prefix, *key, *locator;
};
struct LinkEntry
{
    const char *parent, *parentFields, *parentKey, *child, *childKey;
};
ORVA_ZRV01_EXPORT extern const FileEntry kFiles[];
ORVA_ZRV01_EXPORT extern const int kFileCount;
ORVA_ZRV01_EXPORT extern const LinkEntry kLinks[];
ORVA_ZRV01_EXPORT extern const int kLinkCount;
// The child's link fields of a link ("PayD:DnNumber" for the delivery note's number).
ORVA_ZRV01_EXPORT QString childLinkFields(const LinkEntry &link);

// One row of the window's list.
struct FileRow
{
    int NO = 0;
    QString FILENAME, FILEPREFIX, FILEDRIVER;
    int COLUMNS = 0;
    QString FILEDESCRIPTION;
};

// Everything one Browse Any Table window owns: the attribute set, the description table, the
// list rows, and (after setUp) one browse object per offered file with its links.
class ORVA_ZRV01_EXPORT Offered
{
public:
    Offered();
    ~Offered();
    Offered(const Offered &) = delete;
    Offered &operator=(const Offered &) = delete;
    void setUp();
    PROBROWSECLASS *browserOf(const QString &label) const;

    PROATTRIBUTECLASS attributes;
    PRODICTIONARYCLASS dictionary;
    FILEDEFQTYPE files;
    std::vector<FileRow> rows;
    BrowserListQ browsers;
    std::vector<std::unique_ptr<PROBROWSECLASS>> objects;
};

ORVA_ZRV01_EXPORT void runBrowseAnyTable();
// The file that keeps the access codes: "AccessCodes.cfg" in the program directory, which no
// backup or restore of a data set reaches.
ORVA_ZRV01_EXPORT QString accessCodesFile();
// Once per installation, at the first start of this version and before any restore can run: the
// codes that earlier versions kept in the "orva.INI" of the listed data sets move into the codes
// file (the first set's that has any, and only while that file holds none) and are taken out of
// the data sets' files. False when the codes file could not be written; then it is tried again at
// the next start.
ORVA_ZRV01_EXPORT bool moveCodesOutOfDataSets(const QStringList &dataSetDirs);
// Codes found in the current data set's file afterwards (a restored archive) are taken out of it,
// never used.
ORVA_ZRV01_EXPORT void dropDataSetCodes();
// Whether the typed text is one of the access codes (after moving a data set's codes).
ORVA_ZRV01_EXPORT bool accessCodeAccepted(const QString &typed);
// How long the gate waits before it answers the n-th wrong code in a row.
ORVA_ZRV01_EXPORT int wrongAnswerDelayMs(int wrongSoFar);

ORVA_ZRV01_EXPORT std::unique_ptr<rt::Window> browseAnyTableWindow();
ORVA_ZRV01_EXPORT std::unique_ptr<rt::Window> gateWindow();

} // namespace zrv01::anytable
