// The generic table browser: one object per record file that the support tools offer. The
// creator gives each object its file, keys and field descriptions (INIT), links it to the
// objects of related files (ADDRELATEDBROWSER), and calls BROWSE when a support person picks the
// file: a browse window over the file, with one column per field, opens on the calling thread
// and BROWSE returns when it closes. A browse window can browse another object in turn (a
// related file or any file of the browser list), so windows nest on one thread.
//
// Every file, field and key is named by the dictionary's declarations; a filter or a typed value
// never becomes SQL text (the view binds every value).
//
// Calling order: INIT, any number of ADDRELATEDBROWSER, then BROWSE as often as wanted.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "base/support/prodictionaryclass.h"
#include "zrv01_export.h"

class PROATTRIBUTECLASS;
class PROBROWSECLASS;

namespace rt {
class ErrorHandler;
class IniFile;
class RelationManager;
class RecordFile;
class Window;
} // namespace rt

// One link of the browsed file to another file, as the related-tables menu offers it.
struct ORVA_ZRV01_EXPORT RELATEDBROWSERQTYPE
{
    QString RELATEDFILENAME;     // 80: the related file's label
    QString FILERELATIONTYPE;    // 6: "1:MANY" (this file is the parent) or "MANY:1"
    QString FILEKEYFIELD;        // 512: this file's link fields, "," between them
    QString FILEKEYFIELDLINK;    // 512: the related file's link fields, in the same order
    int FILEKEY = -1;            // key of this file
    int KEYFIELD = -1;           // this file's first link field
    int RELATIONKEY = -1;        // key of the related file: the related browse's sort key
    int LOCATORFIELD = -1;       // the related file's first link field
    PROBROWSECLASS *BROWSER = nullptr;
    QString FILTER;              // 1024: the link as a filter over the related file
};

struct ORVA_ZRV01_EXPORT BROWSERLISTQTYPE
{
    QString BROWSERFILENAME;     // 80
    PROBROWSECLASS *BROWSER = nullptr;
};
using BrowserListQ = std::vector<BROWSERLISTQTYPE>;

class ORVA_ZRV01_EXPORT PROBROWSECLASS
{
public:
    PROBROWSECLASS();            // CONSTRUCT
    virtual ~PROBROWSECLASS();   // DESTRUCT
    PROBROWSECLASS(const PROBROWSECLASS &) = delete;
    PROBROWSECLASS &operator=(const PROBROWSECLASS &) = delete;

    QString FILELABEL;                                   // 128
    rt::RelationManager *BROWSERELATIONMANAGER = nullptr; // null: not initialised
    int BROWSEKEY = -1;                                  // the default sort key
    quint8 ISPRIMARYKEY = 0;
    QString KEYSORTCOMPONENTS;                           // 256: "+Land:LandNumber,+..."
    int LOCATORFIELD = -1;
    FieldDefQ *FIELDDEFQ = nullptr;                      // the creator's
    quint8 DEBUGON = 0;
    quint8 DEBUGOUTPUTON = 0;
    quint8 OPENMAXIMIZED = 0;
    quint8 GRIDON = 0;
    quint8 COLUMNSORTING = 0;
    quint8 COLUMNWARNING = 0;
    qint32 LINEHEIGHT = 0;
    qint32 COLUMNWIDTH = 60;
    quint8 ALLOWINSERT = 0;
    quint8 ALLOWCHANGE = 1;
    quint8 ALLOWDELETE = 0;
    qint32 FILELOADEDMAX = 0;
    qint32 FIXEDCOLNO = 1;
    QString FONTNAME;
    qint32 FONTSIZE = 0;
    qint32 XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;
    quint8 MAXIMIZED = 0;
    quint8 CONFIRMSAVE = 1;
    quint8 CASCADEUPDATES = 0;
    std::unique_ptr<std::vector<RELATEDBROWSERQTYPE>> RELATEDBROWSERQ;
    QString FILEPREFIX;                                  // 20
    qint32 RECORDSPERUPDATE = 2500;
    qint32 NUMBEROFRECORDS = 0;
    qint32 FILESIZE = 0;
    BrowserListQ *BROWSERLISTQ = nullptr;                // shared by every object
    PROATTRIBUTECLASS *BROWSEATTRIBUTE = nullptr;
    QString CSVSEPARATOR = QStringLiteral(",");          // 3
    rt::IniFile *INIMGR = nullptr;
    quint8 ALLOWEIP = 0;
    rt::ErrorHandler *ERRORMGR = nullptr;

    virtual void ADDRELATEDBROWSER(const QString &relatedFileName, const QString &relationType,
                                   const QString &fileKeyFields, const QString &relatedKeyFields, int fileKey,
                                   int keyField, int relationKey, int relatedLocatorField, PROBROWSECLASS *browser);
    // Opens the browse window and returns when it closes. A related browse passes the link's
    // filter, the related key and its first link field.
    virtual void BROWSE(const QString &filter = QString(), int key = -1, int locatorField = -1, int keyField = -1);
    virtual void DEBUGOUTPUT(const QString &procedureName, const QString &text);
    // Splits `list` at every `separator` into `pieces` (blank pieces kept, see the class's file).
    virtual void EXTRACTFIELDTOQ(const QString &list, const QString &separator, QStringList &pieces);
    // The labels ("Land:LandNumber") of the key's components, in key order.
    virtual void EXTRACTKEYCOMPONENTSTOQ(int key, QStringList &components);
    // The type ("STRING", "LONG" ...) of the described field with this label; blank when none.
    virtual QString FIELDTYPE(const QString &fieldLabel);
    virtual void INIT(const QString &fileLabel, rt::RelationManager &relation, int key, int locatorField,
                      FieldDefQ *fieldDefQ, const QString &prefix, BrowserListQ *browserList,
                      PROATTRIBUTECLASS *attributes, rt::IniFile *iniMgr, rt::ErrorHandler *errorMgr);
    // Whether the two keys share any component field.
    virtual bool KEYCOMPONENTSISINKEY(int key1, int key2);

    // The record file (after INIT).
    rt::RecordFile *file() const;

    // The browse window as designed (for the language build and tests).
    static std::unique_ptr<rt::Window> browseWindow();
};
