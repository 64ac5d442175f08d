// The attribute store: a named set of settings as pairs of attribute name and value, kept in one
// XML file per set ("setting_" + name + ".xml" in the set's directory), with a small window in
// which a support person edits the values.
//
// Calling order: INIT (which loads the file), ADD for every attribute with its default, SAVE (so
// that a new file holds every default), then VALUE and SET; SAVE after changes; KILL last. SAVE
// writes only when the list differs from what was last read or written.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "zrv01_export.h"

namespace rt {
class Window;
}

struct ORVA_ZRV01_EXPORT AttributeEntry
{
    QString ATTRIBUTE;   // 30: names are unique within a set and matched exactly
    QString VALUE;       // 255
};

class ORVA_ZRV01_EXPORT PROATTRIBUTECLASS
{
public:
    PROATTRIBUTECLASS();
    virtual ~PROATTRIBUTECLASS();
    PROATTRIBUTECLASS(const PROATTRIBUTECLASS &) = delete;
    PROATTRIBUTECLASS &operator=(const PROATTRIBUTECLASS &) = delete;

    quint8 DEBUGON = 0;
    QString NAME;                                         // 40: the set's name, the root element
    QString SAVEPATH;                                     // 262: the file's directory, ending in "/"; or empty
    std::unique_ptr<std::vector<AttributeEntry>> ATTRIBUTEQ;  // made at the first use
    qint32 QUEUEHASH = 0;                                 // the digest at the last read or write

    // Adds the attribute (in name order) unless the set holds it already.
    virtual void ADD(const QString &attribute, const QString &value = QString());
    // Lets a support person edit the values in a window; Save writes the file.
    virtual void EDIT();
    // The set's file: SAVEPATH + "setting_" + NAME + ".xml".
    virtual QString FILENAME() const;
    // Points the object at the set `name` in `path` (empty: the program's own directory) and loads it.
    virtual void INIT(const QString &name, const QString &path = QString());
    virtual void KILL();
    // Empties the list and fills it from the file when there is one (a missing file leaves the
    // list empty and QUEUEHASH unchanged).
    virtual void LOAD();
    // Writes the list when it changed since the file was last read or written.
    virtual void SAVE();
    virtual void SET(const QString &attribute, const QString &value);
    // The value without trailing blanks; empty when the attribute or the list is missing.
    virtual QString VALUE(const QString &attribute) const;
    // Shows the list in the queue viewer, titled with the file name.
    virtual void VIEW();

    // The digest of the list's contents.
    qint32 digest() const;

    // The windows of EDIT, for the language build: the list and the value editor.
    static std::unique_ptr<rt::Window> attributesWindow(const QString &caption);
    static std::unique_ptr<rt::Window> valueWindow(const QString &attribute, const QString &value);
};
