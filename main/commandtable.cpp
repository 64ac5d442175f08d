// The frame's command table; see commandtable.h. The captions are the English design texts;
// the translation engine shows them in the user's language.
#include "main/commandtable.h"

namespace orva {

namespace {

// The other builders all start from this one and then overwrite what differs, so a default set
// here reaches every kind of entry. A flag of 0 means the entry carries no rights flag of its own.
CommandEntry menu(int control, int parent, const char *caption, int flag = 0)
{
    CommandEntry e;
    e.control = control;
    e.parent = parent;
    e.kind = CommandKind::Menu;
    e.caption = QString::fromUtf8(caption);
    e.rightsFlag = flag;
    return e;
}

// Only the names of the procedure and its library are stored; nothing is looked up here, so a
// misspelt name still builds a table without complaint.
CommandEntry start(int control, int parent, const char *caption, const char *procedure,
                   const char *library, int flag = 0)
{
    CommandEntry e = menu(control, parent, caption, flag);
    e.kind = CommandKind::Start;
    e.procedure = QString::fromLatin1(procedure);
    e.library = QString::fromLatin1(library);
    return e;
}

// Takes no rights flag, so entries built here keep 0 from menu(). The last parameter exists for
// standard(), which needs the same fields under another kind.
CommandEntry frame(int control, int parent, const char *caption, FrameAction action,
                   CommandKind kind = CommandKind::Frame)
{
    CommandEntry e = menu(control, parent, caption);
    e.kind = kind;
    e.action = action;
    return e;
}

CommandEntry standard(int control, int parent, const char *caption, FrameAction action)
{
    return frame(control, parent, caption, action, CommandKind::Standard);
}

// The tip is stored in the caption field, since a button has no caption of its own. The parent is
// 0 and not the toolbar's control, so it is onToolbar that marks the entry as a button. For -160
// this gives the caption "Farms + Lands", the icon "farm1.ico" and the theme icon "go-home".
CommandEntry button(int control, const char *tip, const char *icon, const char *procedure,
                    const char *library)
{
    CommandEntry e = start(control, 0, tip, procedure, library);
    e.icon = QString::fromLatin1(icon);
    e.themeIcon = themeIconOf(e.icon);
    e.onToolbar = true;
    return e;
}

} // namespace

// Translates a design icon's file name into a theme icon name. The whole name must match,
// extension included, but letter case does not matter: "gewas.ico" finds "emblem-favorite" as
// "Gewas.ico" does.
QString themeIconOf(const QString &designIcon)
{
    // Names of the freedesktop icon naming scheme (and of Adwaita's full-colour set, the fallback).
    static const std::pair<const char *, const char *> icons[] = {
        {"farm1.ico", "go-home"},
        {"Gewas.ico", "emblem-favorite"},
        {"picker.ico", "system-users"},
        {"market.ico", "emblem-web"},
        {"Agent.ico", "user-info"},
        {"Delivery.ico", "mail-send"},
        {"Credit.ico", "x-office-spreadsheet"},
        {"DelNote.ico", "x-office-document"},
        {"Trans.ico", "document-new"},
        {"pay.ico", "accessories-calculator"},
        {"aveprice.ico", "view-sort-ascending"},
        {"imports.ico", "folder-download"},
        {"Exit1.ico", "application-exit"},
    };
    for (const auto &[design, theme] : icons)
        if (designIcon.compare(QLatin1String(design), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(theme);
    // An unlisted icon gives a null string, so a new toolbar icon also needs a row in the list
    // above.
    return QString();
}

namespace {

// Builds the entries in design order, each parent ahead of its children. Control numbers are
// negative and unique, with gaps; 0 is left free to mean "no parent". Entries refer to each other
// by these numbers (parent, rightsOf), so renumbering one means changing every entry that names
// it.
std::vector<CommandEntry> buildTable()
{
    std::vector<CommandEntry> t;
    CommandEntry bar = menu(-1, 0, "");
    // menu() has set the kind to Menu, so it is replaced afterwards. The top-level menus below
    // have parent 0, not this entry's -1.
    bar.kind = CommandKind::MenuBar;
    t.push_back(bar);

    // File
    t.push_back(menu(-2, 0, "&File"));
    // This entry names the library "orva"; the other started procedures come from ZRV01 to ZRV06.
    t.push_back(start(-3, -2, "&Select a Data Set", "DataSets", "orva"));
    // Built with menu() and completed by hand, because start() would set the kind to Start and ask
    // for a library, which this command does not have.
    CommandEntry backup = menu(-8, -2, "&Backup / Restore", 2);
    backup.kind = CommandKind::RunAndWait;
    backup.procedure = QStringLiteral("okaback");
    t.push_back(backup);
    // Rewrites the cost dates of the whole data set, so it is guarded like the other updates.
    t.push_back(start(-10, -2, "&Update Orva v2", "UPDATEDEDUCTDATES", "ZRV06", UpdateFlag));
    t.push_back(standard(-12, -2, "P&rint Setup...", FrameAction::PrintSetup));
    // Fonts, Browse Users and Change Password are of kind Frame, while print setup, exit, editing,
    // window and help commands are of kind Standard; both kinds carry a FrameAction instead of a
    // procedure.
    t.push_back(frame(-14, -2, "&Fonts", FrameAction::Fonts));
    t.push_back(frame(-16, -2, "Bro&wse Users", FrameAction::BrowseUsers));
    t.push_back(frame(-17, -2, "C&hange Password", FrameAction::ChangePassword));
    t.push_back(standard(-19, -2, "E&xit", FrameAction::Exit));

    // Edit
    t.push_back(menu(-20, 0, "&Edit"));
    t.push_back(standard(-21, -20, "Cu&t", FrameAction::Cut));
    t.push_back(standard(-22, -20, "&Copy", FrameAction::Copy));
    t.push_back(standard(-23, -20, "&Paste", FrameAction::Paste));

    // Maintenance
    t.push_back(menu(-24, 0, "&Maintenance", 3));
    // The flags run on from the menu's own 3, from 4 here to 16 at Action Types, in the order of
    // the names in frameActionList().
    t.push_back(start(-25, -24, "&Farms", "FARMS", "ZRV04", 4));
    t.push_back(start(-26, -24, "&Crops", "CROPS", "ZRV04", 5));
    t.push_back(start(-28, -24, "Pack &Stores / Silos", "PACKSTORES", "ZRV04", 6));
    t.push_back(start(-29, -24, "&Harvesters", "PICKERS", "ZRV04", 7));
    t.push_back(start(-31, -24, "&VAT Rates", "VATRATES", "ZRV04", 8));
    t.push_back(start(-32, -24, "&Market Accounts", "MARKETACCOUNTS", "ZRV04", 9));
    t.push_back(start(-33, -24, "Mark&ets", "MARKETS", "ZRV04", 10));
    t.push_back(start(-34, -24, "&Agents", "AGENTS", "ZRV04", 11));
    t.push_back(start(-35, -24, "&Transporters", "TRANSPORTERS", "ZRV04", 12));
    t.push_back(start(-37, -24, "Pallet T&ypes", "PALETTYPES", "ZRV04", 13));
    t.push_back(start(-38, -24, "S&uppliers", "SUPPLIERS", "ZRV04", 14));
    t.push_back(start(-39, -24, "St&ock Items", "ITEMS", "ZRV04", 15));
    t.push_back(start(-41, -24, "Action Ty&pes", "ACTIONTYPES", "ZRV04", 16));
    // Has no flag of its own, unlike its neighbours in this menu.
    t.push_back(start(-43, -24, "Pro&gram Specifications", "PROGRAMSPECS", "ZRV04"));

    // Transactions
    t.push_back(menu(-44, 0, "&Transactions", 17));
    t.push_back(start(-45, -44, "&Deliveries Sent", "DELIVERYNOTES", "ZRV05", 18));
    t.push_back(start(-46, -44, "Prod&uct Sales", "PRODSALESADVICES", "ZRV05", 19));
    t.push_back(start(-47, -44, "&Payments", "PAYMENTS", "ZRV05", 20));
    t.push_back(start(-48, -44, "Deliveries &Received", "INTERNALDELIVERIES", "ZRV05", 21));
    t.push_back(start(-49, -44, "Pallets Recei&ved", "PALLETSRECEIVED", "ZRV05", 22));
    t.push_back(start(-51, -44, "&Memorized Sales", "MEMOWORDS", "ZRV05", 23));
    t.push_back(start(-52, -44, "Pur&chases", "ITEMPURCHASES", "ZRV05", 24));
    t.push_back(start(-54, -44, "&Average Prices", "AVERAGEPRICES", "ZRV05"));
    // Listed under Transactions but started from ZRV04; the menu an entry stands in does not
    // decide its library.
    t.push_back(start(-56, -44, "&Season Closings", "SEASONS", "ZRV04", 25));
    t.push_back(start(-58, -44, "&Build Pallets", "BUILDPALLETS", "ZRV06"));
    t.push_back(start(-60, -44, "&Land / Block Actions", "LANDACTIONS", "ZRV06"));
    t.push_back(start(-62, -44, "Rec&oncile Transport", "RECONCILETRANSPORT", "ZRV06", 26));
    // A submenu without a flag, though its first item has one. After its two items the parent
    // returns to -44, so Export to SimFini stands beside the submenu and not inside it.
    t.push_back(menu(-64, -44, "&Import Electronic Market Data"));
    // The toolbar's import button -172 takes its rights from this control number, so a change of
    // number or flag here affects that button too.
    t.push_back(start(-65, -64, "&Import TechnoFresh Data", "TECHNOFRESHIMPORTS", "ZRV06", 27));
    t.push_back(start(-66, -64, "Import &PallTrack Data", "PALLTRACKIMPORT", "ZRV06"));
    t.push_back(start(-67, -44, "E&xport to SimFini", "EXPORTTRIM", "ZRV06"));

    // Tables
    t.push_back(menu(-68, 0, "T&ables", 28));
    // The items of this menu carry no flags; only the Tables menu itself has one, 28.
    t.push_back(start(-69, -68, "&Land Production", "LANDPRODUCTION", "ZRV06"));
    t.push_back(start(-70, -68, "&Crop Production", "CROPPRODUCTION", "ZRV06"));
    t.push_back(start(-71, -68, "&Storage Deliveries", "PACKSTOREPRODUCTION", "ZRV06"));
    t.push_back(menu(-73, -68, "&Between Dates"));
    t.push_back(start(-74, -73, "&Deliveries", "VIEWDELIVERIESDATES", "ZRV06"));
    t.push_back(start(-76, -73, "Pa&yments", "VIEWPAYMENTSDATES", "ZRV06"));
    t.push_back(start(-78, -73, "Ded&uctions", "VIEWALLACCOUNTSDATES", "ZRV06"));
    t.push_back(start(-80, -73, "&Accounts", "VIEWACCOUNTSDATES", "ZRV06"));
    t.push_back(start(-82, -68, "Agent &Targets", "AGENTTARGETS", "ZRV06"));
    t.push_back(start(-83, -68, "Price E&valuations", "PRICEEVALUATIONS", "ZRV06"));
    t.push_back(start(-84, -68, "Target Eval&uations", "TARGETEVALUATIONS", "ZRV06"));
    // The command starts CHECKPASSWORD, not a table browser directly. Its caption has no ampersand
    // and so marks no access key.
    t.push_back(start(-86, -68, "Browse Any Table", "CHECKPASSWORD", "ZRV01"));

    // Reports
    t.push_back(menu(-87, 0, "&Reports", 29));
    // In the reports the flags sit on the menus: 29 on Reports and 30, 31 and 32 on its three
    // submenus. The single reports carry none, so a new report needs only the right parent.
    t.push_back(menu(-88, -87, "&General", 30));
    t.push_back(start(-89, -88, "&Farms", "PRINTFARMS", "ZRV02"));
    t.push_back(start(-91, -88, "&Crops", "PRINTCROPS", "ZRV02"));
    t.push_back(start(-93, -88, "A&gents", "PRNAGENTS", "ZRV02"));
    t.push_back(start(-95, -88, "&Packaging", "PRINTPACKAGING", "ZRV02"));
    t.push_back(start(-97, -88, "&Accounts", "PRINTACCOUNTS", "ZRV02"));
    t.push_back(start(-99, -88, "&Markets", "PRINTMARKETS", "ZRV02"));
    t.push_back(start(-101, -88, "&Items", "PRINTITEMS", "ZRV02"));
    t.push_back(start(-103, -88, "&Suppliers", "PRINTSUPPLIERS", "ZRV02"));
    t.push_back(start(-105, -88, "Acti&ons", "PRINTACTIONS", "ZRV02"));
    t.push_back(start(-107, -88, "&VAT Rates", "PRINTVATRATES", "ZRV02"));
    t.push_back(start(-109, -88, "Tra&nsporters", "PRINTTRANSPORTERS", "ZRV02"));
    t.push_back(menu(-111, -87, "&Financial", 31));
    // The deepest nesting in the table: Payments (-113) lies under Agents (-112), Financial (-111)
    // and Reports (-87).
    t.push_back(menu(-112, -111, "&Agents"));
    t.push_back(start(-113, -112, "&Payments", "PRNPAYMENTS", "ZRV02"));
    t.push_back(start(-115, -112, "&Delivery Notes", "PRNAGENTDELIVERYNOTES", "ZRV02"));
    t.push_back(start(-117, -112, "&Sales Advices", "PRNDELIVERYDETAIL", "ZRV02"));
    t.push_back(start(-119, -111, "A&ccount Transactions", "PRNACCOUNTTRANSACTIONS", "ZRV02"));
    t.push_back(start(-120, -111, "&VAT Transactions", "PRNVATTRANSACTIONS", "ZRV02"));
    t.push_back(start(-122, -111, "&Transporter Deliveries", "PRNTRANSPORTDELIVERIES", "ZRV02"));
    t.push_back(start(-124, -111, "&Pallet Movements", "PRNPALLETS", "ZRV02"));
    t.push_back(menu(-126, -87, "&Management", 32));
    // The Management reports come from ZRV03, those of General and Financial from ZRV02.
    t.push_back(start(-127, -126, "&Land Analysis", "PRNLANDANALYSIS", "ZRV03"));
    t.push_back(start(-128, -126, "Lan&d Action Analysis", "PRNACTIONANALYSIS", "ZRV03"));
    t.push_back(start(-130, -126, "&Crop Analysis", "PRNCROPANALYSIS", "ZRV03"));
    t.push_back(start(-132, -126, "&Agent Analysis", "PRNAGENTANALYSIS", "ZRV03"));
    t.push_back(start(-133, -126, "Agen&t Sales Analysis", "PRNSALESANALYSIS", "ZRV03"));
    t.push_back(start(-134, -126, "A&gent Crate Analysis", "PRNCRATEANALYSIS", "ZRV03"));
    t.push_back(start(-136, -126, "&Market Analysis", "PRNMARKETANALYSIS", "ZRV03"));
    t.push_back(start(-138, -126, "&Pack Store / Silo Analysis", "PRNSTOREANALYSIS", "ZRV03"));
    t.push_back(start(-140, -126, "&Harvesters Analysis", "PRNPICKANALYSIS", "ZRV03"));
    t.push_back(start(-142, -126, "&Outstanding Payments", "PRNAGENTOUTSTANDING", "ZRV03"));
    t.push_back(start(-143, -126, "Completed Pa&yments", "PRNAGENTCOMPLETED", "ZRV03"));
    t.push_back(start(-144, -126, "&Short Sales", "PRNAGENTDELIVERIESSHORT", "ZRV03"));
    t.push_back(start(-145, -126, "Sales Tra&nsactions", "PRNSALESDATES", "ZRV03"));
    t.push_back(start(-146, -126, "Sales and Payments to Sim&Fini", "PRNSALESPAYMENTS", "ZRV03"));
    t.push_back(start(-148, -126, "Pack Materials &Used", "PRNPACKAGINGUSED", "ZRV03"));
    t.push_back(start(-150, -126, "G&raphs", "GRAPHS", "ZRV03"));

    // Window and Help
    t.push_back(menu(-151, 0, "&Window"));
    t.push_back(standard(-152, -151, "T&ile", FrameAction::Tile));
    t.push_back(standard(-153, -151, "&Cascade", FrameAction::Cascade));
    t.push_back(standard(-154, -151, "&Arrange Icons", FrameAction::ArrangeIcons));
    t.push_back(menu(-155, 0, "&Help"));
    t.push_back(standard(-156, -155, "&Contents", FrameAction::HelpContents));
    t.push_back(standard(-157, -155, "&Search for Help On...", FrameAction::HelpSearch));
    t.push_back(standard(-158, -155, "&How to Use Help", FrameAction::HelpHowTo));

    // Toolbar: no rights flags; each procedure applies its own rights.
    CommandEntry toolbar = menu(-159, 0, "");
    // As with the menu bar, the kind set by menu() is replaced before the entry is stored.
    toolbar.kind = CommandKind::Toolbar;
    t.push_back(toolbar);
    // Most buttons repeat a menu command under a control number of their own: this one starts the
    // same FARMS of ZRV04 as menu item -25. A procedure renamed in the menu has to be renamed here
    // as well.
    t.push_back(button(-160, "Farms + Lands", "farm1.ico", "FARMS", "ZRV04"));
    t.push_back(button(-161, "Crops + Grades", "Gewas.ico", "CROPS", "ZRV04"));
    t.push_back(button(-162, "Harvesters", "picker.ico", "PICKERS", "ZRV04"));
    t.push_back(button(-163, "Markets", "market.ico", "MARKETS", "ZRV04"));
    t.push_back(button(-164, "Agents", "Agent.ico", "AGENTS", "ZRV04"));
    t.push_back(button(-165, "Transporters", "Delivery.ico", "TRANSPORTERS", "ZRV04"));
    t.push_back(button(-166, "Market Accounts", "Credit.ico", "MARKETACCOUNTS", "ZRV04"));
    t.push_back(button(-168, "Delivery Notes Sent", "DelNote.ico", "DELIVERYNOTES", "ZRV05"));
    t.push_back(button(-169, "Enter Product Sales Advices", "Trans.ico", "PRODSALESADVICES", "ZRV05"));
    t.push_back(button(-170, "Payments", "pay.ico", "PAYMENTS", "ZRV05"));
    t.push_back(button(-171, "Average prices", "aveprice.ico", "AVERAGEPRICES", "ZRV05"));
    // The import writes sales advices and has no rights of its own: it follows the rights of the
    // menu's import item (the imports flag and the Transactions menu's flag).
    CommandEntry import = button(-172, "Import Electronic Agri-Hub Market file", "imports.ico",
                                 "IMPORTVUVUVAD", "ZRV06");
    import.rightsOf = -65;
    t.push_back(import);
    // button() is of no use here because it starts a procedure, while Exit is a frame action, the
    // same one as menu item -19. The icon fields and the toolbar mark are therefore set by hand.
    CommandEntry exitButton = standard(-173, 0, "Close down this program and return to the desktop", FrameAction::Exit);
    exitButton.icon = QStringLiteral("Exit1.ico");
    // Derived from the icon, so the icon must be set first; here it gives "application-exit".
    exitButton.themeIcon = themeIconOf(exitButton.icon);
    exitButton.onToolbar = true;
    t.push_back(exitButton);
    return t;
}

} // namespace

// Counted from 1, a name's place matches the flag in the table: Backup is 2, Maint 3, Imports 27
// and Manage 32. A name inserted in the middle would shift all later ones away from their flags.
// The pieces are joined into one string, so the bar at the end of a line is needed: without it
// "Agents" and "Transport" would become one name.
QString frameActionList()
{
    return QStringLiteral("Access|Backup|Maint|Farms|Crops|Silos|Plukkers|VAT|MarkAcc|Markets|Agents|"
                          "Transport|PalTypes|Suppliers|StkItems|AktTypes|Trans|Del|Sales|Paym|DelReceiv|"
                          "PalReceiv|MemSales|Purch|SeasonEnd|RekonTrans|Imports|Tables|Reports|General|"
                          "Finans|Manage|Update");
}

const std::vector<CommandEntry> &commandTable()
{
    // Built at the first call and kept until the program ends. Initialisation of a local static
    // runs once even if several threads arrive together, and the table is const, so references and
    // pointers into it stay valid.
    static const std::vector<CommandEntry> table = buildTable();
    return table;
}

// Searches from the front and returns the first entry with this number. The result points into the
// shared table, so the caller must not delete it.
const CommandEntry *commandEntry(int control)
{
    // The reference matters: with a copy, the returned address would be that of a loop variable
    // that is already gone.
    for (const CommandEntry &e : commandTable())
        if (e.control == control)
            return &e;
    // Reached for any number the table does not hold, 0 included, so callers have to check for
    // null.
    return nullptr;
}

} // namespace orva
