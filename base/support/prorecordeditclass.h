// The record editor: one record of any file as a list of field names and values that the user
// changes in place, handed back for saving through the file's file or relation manager. It reads
// the layout of the record group it is given (labels, arrays, groups, sizes) and takes display
// names, types and pictures from its caller (SETFIELD).
//
// Order: INIT, then SETFIELD, HIDEFIELD, DISABLEFIELD and HIDEALL, then any number of EDIT calls.
// The field list and its flags carry over from one edit to the next until it is rebuilt. Typed
// values are checked against the field's picture and type when they leave their cell, and a value
// the field cannot hold is refused there.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "zrv01_export.h"

class RecordGroup;

namespace rt {
class RelationManager;
class Window;
}

struct ORVA_ZRV01_EXPORT RECORDFIELDQTYPE
{
    qint32 FIELDNO = 0;       // the field's position in the record, from 1
    qint32 NOOFDIMS = 1;      // elements of the field
    qint32 DIMNO = 1;         // this element, from 1, over all dimensions
    quint8 ISGROUP = 0;
    qint32 ISOVER = 0;        // non-zero: the next field (this position) shares this one's storage
    qint32 SAMEAS = 0;        // non-zero: this field shares the storage of the field at this position
    QString FIELDLABEL;       // 64: "LAND:LANDNUMBER"
    QString FIELDNAME;        // 64: the display name
    QString FIELDTYPE;        // 15: from SETFIELD
    QString FIELDPICTURE;     // 40: from SETFIELD
    qint32 FIELDSIZE = 0;     // bytes of one element
    quint8 ISSTRINGFIELD = 0;
    quint8 DISABLED = 0;
    quint8 HIDDEN = 0;
    qint32 DIM1 = 0, DIM2 = 0, DIM3 = 0, DIM4 = 0;
};

struct ORVA_ZRV01_EXPORT FIELDREFQTYPE
{
    QString FIELDLABEL;       // 64: the lower-case label
    qint32 SEQNO = 0;         // the row in the field list, from 1
};

using RecordFieldQ = std::vector<RECORDFIELDQTYPE>;
using FieldRefQ = std::vector<FIELDREFQTYPE>;   // sorted by FIELDLABEL

// A caller's list of name and value entries that the record form edits instead of a record.
struct ORVA_ZRV01_EXPORT EditQueueEntry
{
    QString name;
    QString value;
    QString picture;
    qint32 length = 0;
};
using EditQueue = std::vector<EditQueueEntry>;

class ORVA_ZRV01_EXPORT PRORECORDEDITCLASS
{
public:
    PRORECORDEDITCLASS();     // CONSTRUCT
    virtual ~PRORECORDEDITCLASS();
    PRORECORDEDITCLASS(const PRORECORDEDITCLASS &) = delete;
    PRORECORDEDITCLASS &operator=(const PRORECORDEDITCLASS &) = delete;

    rt::RelationManager *EDITRELATIONMANAGER = nullptr;  // the caller's
    qint32 EDITFILEKEY = 0;                              // the flag form's fetch key, numbered from 0
    RecordGroup *EDITFILEBUFFER = nullptr;               // the caller's
    quint8 DEBUGON = 0;
    QString FILEDESCRIPTION;                             // 128: the edit window's title
    qint32 LINEHEIGHT = 0;
    quint8 GRIDON = 0;
    quint8 CASCADEUPDATES = 0;  // 0 save through the file manager, 1 the relation manager, 2 ask
    std::unique_ptr<RecordFieldQ> RECORDFIELDQ;
    std::unique_ptr<FieldRefQ> FIELDREFQ;
    qint32 XPOS = 0, YPOS = 0, WIDTH = 0, HEIGHT = 0;    // the edit window when last closed
    quint8 MAXIMIZED = 0;
    quint8 READONLY = 0;
    quint8 CONFIRMSAVE = 0;

    // Empties the queues and fills them from the record's layout; false (after a message) when a
    // dimensioned group cut the list short.
    virtual bool BUILDRECORDFIELDQ(const RecordGroup &record, RecordFieldQ &fields, FieldRefQ *index = nullptr);
    // The subscripts of element `element` as "[2,1]"; sub1..sub4 receive them (0 beyond the dimensions).
    virtual QString DIMSFROMDIMNO(qint32 element, qint32 dim1, qint32 dim2, qint32 dim3, qint32 dim4,
                                  qint32 *sub1 = nullptr, qint32 *sub2 = nullptr, qint32 *sub3 = nullptr,
                                  qint32 *sub4 = nullptr);
    virtual void DISABLEFIELD(const QString &label, bool disable);
    // The record form: edits `record` (or the caller's `queue`) in a window; 0 cancelled or
    // discarded, 1 save through the file manager, 2 through the relation manager.
    virtual int EDIT(RecordGroup &record, const QString &title = QString(), bool rebuild = false,
                     EditQueue *queue = nullptr);
    // The flag form: fetches the record unless `loaded`, edits it and saves it; 0 nothing saved,
    // 1 saved through the file manager, 2 through the relation manager.
    virtual int EDIT(bool loaded);
    virtual void HIDEALL(bool hide);
    virtual void HIDEFIELD(const QString &label, bool hide);
    virtual void INIT(rt::RelationManager *relation, qint32 key, RecordGroup &record,
                      const QString &description = QString());
    virtual void KILL();
    virtual QString PREFIXREMOVED(const QString &label) const;
    virtual void SETFIELD(const QString &label, const QString &type, const QString &picture,
                          const QString &externalName = QString(), qint32 dim1 = 0, qint32 dim2 = 0,
                          qint32 dim3 = 0, qint32 dim4 = 0);
    virtual void VIEW();

    // The edit window as designed (for the language build and tests).
    static std::unique_ptr<rt::Window> editWindow();
    // The name an export proposes: the title (the part after its first "." when it has one), "_"
    // and the first row's value, made fit for a file name.
    static QString exportFileName(const QString &title, const QString &firstValue);

private:
    // The row of the field list for this lower-case key, from 1; 0 after showing the index
    // under `title` when there is none.
    int findRow(const QString &key, const QString &title, const QString &label);
};
