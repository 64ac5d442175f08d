// The support tools' dictionary: a list of record files with their fields (filled by the caller one
// file and one field at a time), the key list of any record file read from its declaration, and
// tokens, named placeholders for expressions over the current record buffers. Texts of the lists
// are fixed-width: a longer value is cut to its width, and trailing blanks never count.
//
// Calling order: SETFILEDEFQ with an empty list, then ADDFILE for a file followed by ADDFIELD for
// each of its fields, then any number of SETTOFIELDQ; FREEFILEDEFQ before the caller drops its
// list. The operations call one another through their virtual slots, so a derived class that
// replaces one changes the others' behaviour too.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "zrv01_export.h"

namespace rt {
struct FileDecl;
class Window;
}

// One field of a file of the dictionary's file list.
struct ORVA_ZRV01_EXPORT FIELDDEFQTYPE
{
    QString FIELDNAME;        // 64: the label without the file prefix, "LandNumber"
    QString FIELDDESCRIPTION; // 80
    QString FIELDTYPE;        // 15: "STRING", "LONG", "DECIMAL", "MEMO" ...
    QString FIELDPICTURE;     // 30: "@s25", "@n-13.2"
    QString EXTERNALNAME;     // 64: blank when the field has none
    qint32 DIM1 = 0, DIM2 = 0, DIM3 = 0, DIM4 = 0;  // array dimensions; 0: none
};
using FieldDefQ = std::vector<FIELDDEFQTYPE>;

// One file of the dictionary's file list; its field list is made by ADDFILE and released by
// FREEFILEDEFQ.
struct ORVA_ZRV01_EXPORT FileDefEntry
{
    QString FILENAME;         // 64: the label, "MrLand"
    QString FILEDESCRIPTION;  // 80
    QString FILEPREFIX;       // 15: "Land"
    QString FILEDRIVER;       // 30
    std::unique_ptr<FieldDefQ> FIELDQ;
};
using FILEDEFQTYPE = std::vector<FileDefEntry>;

// One component of a key, in key order.
struct ORVA_ZRV01_EXPORT KeyComponentEntry
{
    QString FIELDLABEL;       // 64: see BUILDKEYQ's flags
    QString FIELDNAME;        // 64: the field's external name (blank: none)
    bool ISSTRING = false;
    bool ASCENDING = true;
    qint32 FIELDNO = 0;       // the field's position in the record, from 1
};

// One key of a file, in declaration order.
struct ORVA_ZRV01_EXPORT KeyEntry
{
    const rt::FileDecl *FILE = nullptr;  // with KEY: the key itself
    qint32 KEY = 0;                      // the key's number in the file, from 1
    QString KEYLABEL;                    // 64: "LAND:LANDNUMBERKEY" (see the flags)
    QString KEYNAME;                     // 64: the key's external name (blank: none)
    bool DUP = false, OPT = false, NOCASE = false, PRIMARY = false;
    std::unique_ptr<std::vector<KeyComponentEntry>> KEYCOMPONENTQ;
    QString KEYCOMPONENTS;               // 512: "+landnumber" ...
    QString KEYORDER;                    // 512: "+UPPER(LAND:DESCRIPTION)" ...
};
using KEYQTYPE = std::vector<KeyEntry>;

struct ORVA_ZRV01_EXPORT TokenEntry
{
    QString TOKEN;            // 64
    QString REPLACEVALUE;     // 256: an expression over the current record buffers
    QString PICTURE;          // 40: blank for none
    quint8 JUSTIFY = 0;       // 1: the formatted value is left-justified
};

class ORVA_ZRV01_EXPORT PRODICTIONARYCLASS
{
public:
    PRODICTIONARYCLASS();     // CONSTRUCT
    virtual ~PRODICTIONARYCLASS(); // DESTRUCT: the file list is not touched
    PRODICTIONARYCLASS(const PRODICTIONARYCLASS &) = delete;
    PRODICTIONARYCLASS &operator=(const PRODICTIONARYCLASS &) = delete;

    quint8 DEBUGON = 0;
    QString BEGINDELIMITER = QStringLiteral("<");  // 1 character
    QString ENDDELIMITER = QStringLiteral(">");    // 1 character
    qint32 MAXBUFSIZE = 0xFFFFF;
    std::unique_ptr<std::vector<TokenEntry>> TOKENREPLACEQ;
    FILEDEFQTYPE *FILEDEFQ = nullptr;              // the caller's
    quint8 ENABLETEXTHISTORY = 0;
    QString ROOTTAG = QStringLiteral("Filters");
    QString STARTTAG = QStringLiteral("Filter");

    // Appends a field to the current file's field list; false after a message when there is no
    // file list or no current file.
    virtual bool ADDFIELD(const QString &name, const QString &description, const QString &type,
                          const QString &picture, const QString &externalName = QString(), qint32 dim1 = 0,
                          qint32 dim2 = 0, qint32 dim3 = 0, qint32 dim4 = 0);
    // Appends a file with an empty field list and makes it the current entry; false after a
    // message when there is no file list.
    virtual bool ADDFILE(const QString &label, const QString &description, const QString &prefix,
                         const QString &driver);
    virtual void ADDTOKEN(const QString &token, const QString &replaceValue, const QString &picture = QString(),
                          quint8 justify = 0);
    // Replaces every token of `text` by the value of its expression, token by token in list order.
    virtual void APPLYTOKENS(QString &text, int size = 1024);
    // Fills `keys` from the file's declaration. `stripPrefix` drops the labels' prefixes up to the
    // first ":", `lowerCase` puts them in lower case.
    virtual void BUILDKEYQ(const rt::FileDecl &file, KEYQTYPE &keys, bool stripPrefix, bool lowerCase);
    virtual void CLEARTOKENS();
    virtual void FREEFILEDEFQ(FILEDEFQTYPE &files);
    virtual void FREEKEYQ(KEYQTYPE &keys);
    virtual void INIT();
    // Inserts the token, between the delimiters, at the caret (`caret`: 1-based position of the
    // character after it) of `text` (at most `size` characters); returns the caret's new position.
    virtual int INSERTTOKENINTOTEXT(const QString &token, QString &text, int caret, int size);
    virtual void KILL();
    // Replaces every occurrence of `token` in `text` (at most `size` characters) by `value`; stops
    // at the first piece that would not fit.
    virtual void REPLACETOKEN(QString &text, const QString &token, const QString &value, int size);
    virtual void SETFILEDEFQ(FILEDEFQTYPE &files);
    // Makes the file with this label the current entry (true), else clears it (false).
    virtual bool SETTOFIELDQ(const QString &label);

    // Edits `text` beside the token list (a double-click inserts a token's expression at the
    // caret); with ENABLETEXTHISTORY texts are saved under names in "Filter_<title>.xml". True after
    // OK (the text holds the work text), false after Cancel (the text unchanged). Leaves the
    // delimiters blank (INIT restores them). With `take`, OK first hands it the work text: when it
    // refuses the text (false, having told the user why), the editor stays open with the text and
    // nothing is asked or saved.
    virtual bool EDITTEXT(const QString &title, QString &text, bool singleLine, int size = 4096,
                          const std::function<bool(const QString &)> &take = {});
    static std::unique_ptr<rt::Window> editTextWindow();
    static std::unique_ptr<rt::Window> selectTextWindow();
    static std::unique_ptr<rt::Window> saveTextWindow();
    // The field picker: a file and its fields; the chosen column name, file label or list of
    // column names goes into `name` (unchanged when the window is closed without a choice).
    virtual void SELECTFIELD(FILEDEFQTYPE &files, QString &name, bool usePrefix, int size = 1024);
    // The field picker's window as designed (for the language build).
    static std::unique_ptr<rt::Window> selectFieldWindow();

    // The current entry of the file list; a blank entry (no field list) when there is none.
    const FileDefEntry &current() const;

private:
    int m_current = -1;   // index into *FILEDEFQ, -1: blank
};
