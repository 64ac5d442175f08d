// The master browse of the master-data windows: a browse procedure (rt::BrowseProcedure) with
// what every master browse adds in the same places. A procedure derives from it, declares its
// settings in its constructor and overrides prepare() only where it adds behaviour:
//
//   class VATRATES final : public MasterBrowse {
//   public:
//       VATRATES() : MasterBrowse("VatRates", "VAT Rates", RELATE_MrVat()) {
//           setFormat("24L(6)|M~Code~L(2)@s2@106L(2)|M~Description~@s25@20R(2)|M~Rate~@n4.1@");
//           addColumn("Vat:VatCode"); addColumn("Vat:Description"); addColumn("Vat:VatRate");
//           addTab("Code", "Vat:VatCodeKey");
//           setEditInPlace(true);                  // or setUpdateProcedure([] { EDITVAT().run(); });
//       }
//   };
//
// What the base does, in order, when run() is called:
//   1. names the procedure to the error handler of the primary file (put back when it returns);
//   2. fetches the AccessFlags of the procedure key; a refused first flag shows "AccessRestricted"
//      and returns ResponseCancelled with nothing opened;
//   3. opens the files the procedure names besides the primary file (openAlso);
//   4. runs the browse window (rt::BrowseProcedure: request, list, tabs, locators, header sort,
//      Select/Insert/Change/Delete, Close) with the rights hooked into it: flags 2, 3, 4 guard
//      controls 3, 4, 5 (Insert, Change, Delete), further flags the procedure's own buttons; an
//      update call or a row edit for a refused request answers ResponseCancelled; Ctrl+F8 opens
//      the rights editor; the flags are fetched again whenever the window gains focus;
//   5. deletes through FCDELETE and the primary file's relation manager;
//   6. edit in place: Enter, Tab past the last column and focus loss save the row, Up/Down save
//      and go on in the same column, Esc abandons; the code column (setCodeColumn) may take
//      upper case; a child list's parent key (setParentKey) is set when a row is primed and
//      again before it is written;
//   7. closes what it opened and leaves GLOBALRESPONSE.
// Translation, the user's font and the kept window position come with every window's opening.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "runtime/ui/browseprocedure.h"
#include "zrv04_export.h"

namespace rt {
class AccessGuard;
class Browse;
class RecordFile;
class RelationManager;
class Window;
} // namespace rt

namespace zrv04 {

class ORVA_ZRV04_EXPORT MasterBrowse : public rt::BrowseProcedure
{
public:
    // The standard guarded actions of a master browse.
    static const char *const StandardActions;   // "Access|Insert:3|Change:3|Delete:3"

    // `procedureKey`: the mixed-case name under which the window asks for its rights, is
    // translated and keeps its place ("VatRates"); `relate`: the primary file's manager.
    MasterBrowse(const QString &procedureKey, const QString &caption, rt::RelationManager &relate);
    ~MasterBrowse() override;

    // Runs the procedure with the request in GLOBALREQUEST; the answer is in GLOBALRESPONSE.
    int run();

    const QString &procedureKey() const;

protected:
    // ---- settings (in the constructor) ----
    // The ActionList when it is not StandardActions ("...|DelAdr").
    void setActionList(const QString &actionList);
    // A tab (as the runtime's addTab); counted so that a parent key limits every tab.
    int addTab(const QString &title, const QString &key, rt::LocatorKind locator = rt::LocatorKind::Incremental,
               const QString &filter = QString());
    // The flags that guard Select, Insert, Change and Delete when they are not the standard
    // 0 (unguarded), 2, 3 and 4.
    void setStandardFlags(int selectFlag, int insertFlag, int changeFlag, int deleteFlag);
    // A button of the procedure's own, guarded by flag `flag` (0: unguarded); its number.
    int addGuardedButton(const QString &text, int flag);
    // A relation manager opened while the window is open besides the primary file's.
    void openAlso(rt::RelationManager &relate);
    // A child list: every tab limited to the parent in `parent`'s buffer, and new records
    // (also rows edited in place) take the parent's key.
    void setParentKey(const QString &field, const rt::RecordFile &parent, const QString &parentField);
    // Edit in place: the code column (0-based), the record's unique key: a row with it blank is
    // refused with a message naming its column. Its entry takes upper case when `upperCase`.
    void setCodeColumn(int column, bool upperCase);
    // The caption under RequestSelect (empty: the caption stays).
    void setSelectCaption(const QString &caption);

    // The procedure's own behaviour once the window and browse exist (handlers, hooks).
    virtual void prepare(rt::Window &window, rt::Browse &browse);
    // The rights of the open window (for a procedure's own checks).
    rt::AccessGuard *guard() const;

private:
    void setup(rt::Window &window, rt::Browse &browse) final;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv04
