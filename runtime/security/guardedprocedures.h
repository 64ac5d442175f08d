// The registry of guarded procedures: rights name → ActionList. The program's guarded
// procedures are known from the start, so the rights editor can set rights for a procedure
// that has never been opened; ds_SetAccess adds or replaces an entry with the list it is given.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "runtime_export.h"

namespace rt {

class ORVA_RUNTIME_EXPORT GuardedProcedures
{
public:
    // The full (padded) ActionList registered under `rightsName`, matched without regard to
    // letter case; empty when the name is unknown.
    [[nodiscard]] static QString actionList(const QString &rightsName);

    // Every registered rights name, in the spelling first registered, sorted without case.
    [[nodiscard]] static QStringList names();

    // Registers or replaces the list of `rightsName`. An empty name is ignored.
    static void registerProcedure(const QString &rightsName, const QString &actionList);

    // What the user knows a procedure by: the caption of its window or menu item in the current
    // language ("VAT Rates"), from the source the program installs; the rights name itself when
    // the source knows none.
    using CaptionSource = std::function<QString(const QString &rightsName)>;
    static void setCaptionSource(CaptionSource source);
    [[nodiscard]] static QString caption(const QString &rightsName);

    // What the user knows entry `position` (from 1) of a procedure's ActionList by, in
    // `language` (1 English, 2 Afrikaans): the source the program installs answers first (the
    // frame names its entries by their menus); else the common entries ("Access", "Insert:3",
    // "Change", "Delete", "Select", "Edit", ...) by the buttons they stand for; else empty.
    // The procedure whose first right (Access) every user needs before any other right can be
    // used (the program's data-set choice); empty when the program names none.
    static void setNeededFirst(const QString &rightsName);
    [[nodiscard]] static QString neededFirst();

    using FlagCaptionSource = std::function<QString(const QString &rightsName, int position)>;
    static void setFlagCaptionSource(FlagCaptionSource source);
    [[nodiscard]] static QString flagCaption(const QString &rightsName, int position, int language);
};

} // namespace rt
