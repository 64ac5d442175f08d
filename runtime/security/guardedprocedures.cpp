// The guarded procedures of the program and their ActionLists, known before any is opened.
// Each procedure's own code carries the same list; the two must agree entry by entry, since
// the flags stored per user answer the entries by position.
#include "runtime/security/guardedprocedures.h"

#include <map>
#include <mutex>

#include "runtime/security/actionlist.h"

namespace rt {

namespace {

// Order matters more than spelling here: Access is position 1, Backup 2, Maint 3 and Farms 4. A
// name put in between would shift every later entry onto flags stored for its neighbour, so new
// entries belong at the end.
constexpr const char *kMainList =
    "Access|Backup|Maint|Farms|Crops|Silos|Plukkers|VAT|MarkAcc|Markets|Agents|Transport|PalTypes|"
    "Suppliers|StkItems|AktTypes|Trans|Del|Sales|Paym|DelReceiv|PalReceiv|MemSales|Purch|SeasonEnd|"
    "RekonTrans|Imports|Tables|Reports|General|Finans|Manage";
constexpr const char *kAccessOnly = "Access";
constexpr const char *kButtons3 = "Access|Insert:3|Change:3|Delete:3";
constexpr const char *kButtons = "Access|Insert|Change|Delete";
// Both button sets in one list: "Insert:3" is position 2 and plain "Insert" is position 5, each
// with a flag of its own.
constexpr const char *kButtonsBoth = "Access|Insert:3|Change:3|Delete:3|Insert|Change|Delete";

struct Entry
{
    const char *rightsName;
    const char *actionList;
};

// Grouped by list, as each group's procedures share their buttons.
constexpr Entry kBuiltIn[] = {
    {"Main", kMainList},
    {"DataSets", kButtons3},
    {"EditDataSets", kAccessOnly},
    {"EditBankDetail", kAccessOnly},
    {"AgentDeliveryAddress", kButtons3},
    {"CropVarieties", kButtons3},
    {"Grades", kButtons3},
    {"Suppliers", kButtons3},
    {"Items", kButtons3},
    {"VatRates", kButtons3},
    {"MarketAccounts", kButtons3},
    {"MarketDeductions", kButtons3},
    {"PackStores", kButtons3},
    {"PaletTypes", kButtons3},
    {"Pickers", kButtons3},
    {"Select4Lands", kButtons3},
    {"TransporterCosts", kButtons3},
    {"MaintainDNNotes", kButtons3},
    {"Agents", "Access|Insert:3|Change:3|Delete:3|DelAdr"},
    {"Crops", "Access|Insert:3|Change:3|Delete:3|Other"},
    {"PackCodes", kButtonsBoth},
    {"ActionTypes", kButtonsBoth},
    {"UnattachedGrades", kButtons},
    {"UnattachedVarieties", kButtons},
    {"UnattachedLands", kButtons},
    {"SelectItems", kButtons},
    {"Lands", "Access|Insert:3|Change:3|Delete:3|Actions"},
    {"Farms", "Access|Select|Insert|Edit|Delete|Lands|Unattac"},
    {"Markets", "Access|Insert:3|Change:3|Delete:3|Deduct"},
    {"Seasons", "Access|Insert:3|Change:3|Delete:3|CloseOff|History"},
    {"Transporters", "Access|Insert:3|Change:3|Delete:3|Cost"},
    {"AveragePrices", kButtons3},
    {"SalesAdvice", kButtons3},
    {"SelectMemoLands", kButtons3},
    {"SelectMemoStores", kButtons3},
    {"InternalDeliveries", kButtons3},
    {"Memowords", kButtons3},
    {"Payments", kButtons3},
    {"SelectSalesAccounts", kButtons3},
    {"ItemPurchases", kButtons3},
    {"ExportDestroyed", kButtons},
    {"ExportRejected", kButtons},
    {"ProdSalesAdvices", kButtons},
    {"DeliveryNotes",
     "Access|SalesAdv|Print|Payment|Additions|Export|Insert:3|Change:3|Delete:3|PrnSales"},
    {"DeliveryNotePayments", "Access|Delete"},
    {"DeliveryNoteNotes", "Access|Insert:2|Change:2|Delete:2"},
    {"AgentTargets", kButtons3},
    {"LandActions", kButtons3},
    {"BuildPallets", "Access|Insert|Change|Delete|Insert:2|Change:2|Delete:2"},
    {"ReconcileTransport", "Access|Insert|Change|Delete|Print"},
    {"CheckPassword", kAccessOnly},
};

// The constructor fills the map without locking, since the static in registry() is initialised by
// one thread before others can use it. After that the mutex must be held for every access to
// byKey.
struct Registry
{
    std::mutex mutex;
    // Keyed by the case-folded name; the value keeps the spelling and the padded list.
    std::map<QString, std::pair<QString, QString>> byKey;

    Registry()
    {
        for (const Entry &e : kBuiltIn)
            add(QString::fromLatin1(e.rightsName), QString::fromLatin1(e.actionList));
    }

    // Takes no lock itself; callers hold the mutex. A name already known keeps its first spelling
    // but gets the new list: adding "farms" after the built-in "Farms" still lists "Farms", now
    // with the new entries.
    void add(const QString &name, const QString &list)
    {
        const QString key = name.toCaseFolded();
        auto it = byKey.find(key);
        const QString spelling = it == byKey.end() ? name : it->second.first;
        byKey[key] = {spelling, ActionList::padded(list)};
    }
};

// Built at first use, so code that registers procedures during static initialisation finds the
// built-in ones already there.
Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

// Case does not matter in the lookup, and an unknown name gives an empty string. The result is
// returned by value, so it stays valid after the lock is released.
QString GuardedProcedures::actionList(const QString &rightsName)
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byKey.find(rightsName.toCaseFolded());
    return it == r.byKey.end() ? QString() : it->second.second;
}

// Sorted by case-folded name, not in the order of the table or of registration; the spelling
// returned is the one first added.
QStringList GuardedProcedures::names()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    QStringList out;
    for (const auto &[key, value] : r.byKey)
        out.append(value.first);
    return out;
}

// A blank name is ignored. Registering a built-in name replaces its list, so the new one must keep
// the same positions.
void GuardedProcedures::registerProcedure(const QString &rightsName, const QString &actionList)
{
    if (rightsName.trimmed().isEmpty())
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.add(rightsName.trimmed(), actionList);
}

namespace {
// A static inside a function exists from its first use, so the source can be set at any point of
// program start.
GuardedProcedures::CaptionSource &captionSource()
{
    static GuardedProcedures::CaptionSource source;
    return source;
}
} // namespace

namespace {
QString &neededFirstName()
{
    static QString name;
    return name;
}
} // namespace

// Replaces the name given before; neededFirst() returns an empty string until one has been set.
void GuardedProcedures::setNeededFirst(const QString &rightsName)
{
    neededFirstName() = rightsName;
}

QString GuardedProcedures::neededFirst()
{
    return neededFirstName();
}

// An empty function removes the source, and caption() then returns the rights name itself.
void GuardedProcedures::setCaptionSource(CaptionSource source)
{
    captionSource() = std::move(source);
}

// Never empty for a non-empty rights name, as a source that does not know the procedure falls back
// to the name. The source is called without the registry lock, so it may itself ask for names or
// lists.
QString GuardedProcedures::caption(const QString &rightsName)
{
    const QString known = captionSource() ? captionSource()(rightsName) : QString();
    return known.isEmpty() ? rightsName : known;
}

namespace {
GuardedProcedures::FlagCaptionSource &flagCaptionSource()
{
    static GuardedProcedures::FlagCaptionSource source;
    return source;
}

// The entries most windows share, by the buttons (or the opening) they allow.
struct CommonEntry
{
    // Written without a ":3" suffix, because flagCaption() strips it from the entry before
    // comparing.
    const char *name;
    const char *english;
    const char *afrikaans;
};
// Searched from the top, ignoring case. The texts go through fromUtf8(), as some hold letters
// outside ASCII.
constexpr CommonEntry kCommonEntries[] = {
    {"Access", "Open the window", "Maak die venster oop"},
    {"Insert", "Insert", "Voeg by"},
    {"Change", "Change", "Verander"},
    {"Edit", "Edit", "Wysig"},
    {"Delete", "Delete", "Skrap"},
    {"Select", "Select", "Kies"},
    {"Print", "Print", "Druk"},
    {"Export", "Export", "Voer uit"},
    {"History", "History", "Geskiedenis"},
    // Entries of one window or a few, by the button or command they allow.
    {"Lands", "Lands", "Lande"},
    {"Unattac", "Unattached lands", "Ongekoppelde lande"},
    {"Actions", "Land actions", "Landaksies"},
    {"DelAdr", "Delivery addresses", "Afleweringsadresse"},
    {"Deduct", "Deductions", "Aftrekkings"},
    {"MarkAcc", "Market accounts", "Markrekeninge"},
    {"Other", "Other (varieties and grades of other crops)", "Ander (variëteite en grade van ander gewasse)"},
    {"Cost", "Transport costs", "Vervoerkoste"},
    {"SalesAdv", "Sales advices", "Verkoopsadvies"},
    {"Payment", "Payments", "Betalings"},
    {"Additions", "Additions", "Byvoegings"},
    {"PrnSales", "Print sales", "Druk verkope"},
    {"CloseOff", "Close off the season", "Sluit die seisoen af"},
};
} // namespace

void GuardedProcedures::setFlagCaptionSource(FlagCaptionSource source)
{
    flagCaptionSource() = std::move(source);
}

// The program's own caption wins, then the shared table. For "Agents", position 2 is "Insert:3",
// which becomes "Insert" and in language 2 gives "Voeg by"; position 5 is "DelAdr" and gives
// "Afleweringsadresse".
QString GuardedProcedures::flagCaption(const QString &rightsName, int position, int language)
{
    if (flagCaptionSource()) {
        const QString known = flagCaptionSource()(rightsName, position);
        if (!known.isEmpty())
            return known;
    }
    // Trailing empty entries are gone from this list, so for "Agents" position 6 is already out of
    // range. An unknown procedure gives no entries at all, and every position returns an empty
    // string.
    const QStringList entries = ActionList::entries(actionList(rightsName));
    if (position < 1 || position > entries.size())
        return QString();
    // "Insert:3" is the Insert button of the list whose buttons carry the ":3".
    const QString entry = entries.at(position - 1).section(QLatin1Char(':'), 0, 0).trimmed();
    // Language 2 selects Afrikaans; any other number gets the English text.
    for (const CommonEntry &c : kCommonEntries)
        if (entry.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(language == 2 ? c.afrikaans : c.english);
    // A real entry can end here too: "Backup" of the main list is not in the table, so without a
    // source that knows it the caller gets an empty string.
    return QString();
}

} // namespace rt
