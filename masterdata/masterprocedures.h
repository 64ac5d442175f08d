// The master-data procedures that the frame's commands start and other windows open as lookups.
// Each takes its request from GLOBALREQUEST and leaves its answer in GLOBALRESPONSE; the frame
// finds them by these exported names.
#pragma once

#include <QtGlobal>

#include "zrv04_export.h"

extern "C" {
ORVA_ZRV04_EXPORT void VATRATES();      // VAT rates, edited in place
ORVA_ZRV04_EXPORT void PACKSTORES();    // pack stores and silos, edited in place
ORVA_ZRV04_EXPORT void PALETTYPES();    // pallet types, edited in place
ORVA_ZRV04_EXPORT void PICKERS();       // harvesters, edited in place
ORVA_ZRV04_EXPORT void PROGRAMSPECS();  // the data set's program settings record
ORVA_ZRV04_EXPORT void SUPPLIERS();           // suppliers of stock, edited in place; the supplier lookup
ORVA_ZRV04_EXPORT void ITEMS();               // stock items; the item lookup
ORVA_ZRV04_EXPORT void EDITITEMS();           // the form of one stock item
ORVA_ZRV04_EXPORT void SELECTBREAKUPITEMS();  // choose a break-up item (MrItBUp's buffer)
ORVA_ZRV04_EXPORT void FARMS();               // farms, edited in place; the farm lookup
ORVA_ZRV04_EXPORT void LANDS();               // the lands of the farm in MrFarm's buffer, edited in place
ORVA_ZRV04_EXPORT void UNATTACHEDLANDS();     // the lands of no farm
ORVA_ZRV04_EXPORT void EDITUNATTACHEDLANDS(); // gives an unattached land a farm
// Agents and their delivery addresses (the address windows work on the agent in MrAgent's buffer)
ORVA_ZRV04_EXPORT void AGENTS();
ORVA_ZRV04_EXPORT void EDITAGENTS();
ORVA_ZRV04_EXPORT void AGENTDELIVERYADDRESS();
ORVA_ZRV04_EXPORT void EDITDELIVERYADDRESS();
// Accounts and the account types of the current language
ORVA_ZRV04_EXPORT void MARKETACCOUNTS();
ORVA_ZRV04_EXPORT void EDITACCOUNTS();
ORVA_ZRV04_EXPORT void SELECTACCOUNTTYPES();
// Markets and their deductions (the deduction windows work on the market in MrMark's buffer)
ORVA_ZRV04_EXPORT void MARKETS();
ORVA_ZRV04_EXPORT void MARKETDEDUCTIONS();
ORVA_ZRV04_EXPORT void EDITMARKETACCOUNTS();
ORVA_ZRV04_EXPORT void CROPS();                    // crops, with the menu of a crop's lists
ORVA_ZRV04_EXPORT void EDITCROPS();                // one crop; adds in series
ORVA_ZRV04_EXPORT void CROPVARIETIES();            // varieties of the crop in MrCrop, edited in place
ORVA_ZRV04_EXPORT void GRADES();                   // grades of the crop in MrCrop, edited in place
ORVA_ZRV04_EXPORT void PACKCODES();                // pack codes of the crop in MrCrop, and their counts
ORVA_ZRV04_EXPORT void EDITPACKCODES();            // one pack code; adds in series
ORVA_ZRV04_EXPORT void EDITCOUNTS();               // one count of the pack code in MrPack; adds in series
ORVA_ZRV04_EXPORT void UNATTACHEDGRADES();         // grades of no crop
ORVA_ZRV04_EXPORT void EDITUNATTACHEDGRADES();     // gives an unattached grade its crop
ORVA_ZRV04_EXPORT void UNATTACHEDVARIETIES();      // varieties of no crop
ORVA_ZRV04_EXPORT void EDITUNATTACHEDVARIETIES();  // gives an unattached variety its crop
// Transporters and the tariffs of the transporter in MrTrans's buffer
ORVA_ZRV04_EXPORT void TRANSPORTERS();
ORVA_ZRV04_EXPORT void EDITTRANSPORTER();
ORVA_ZRV04_EXPORT void TRANSPORTERCOSTS();
ORVA_ZRV04_EXPORT void EDITTRANSPORTERCOSTS();
ORVA_ZRV04_EXPORT void MAINTAINDNNOTES();   // standard delivery-note notes, edited in place; the note lookup
ORVA_ZRV04_EXPORT void VIEWLANDACTIONS();   // the actions of the land in MrLand's buffer, to look at
ORVA_ZRV04_EXPORT void SELECTITEMS(quint32 packNumber);   // the stock items of a pack, edited in place
ORVA_ZRV04_EXPORT void ACTIONTYPES();       // action types and the actions of each, edited in place
ORVA_ZRV04_EXPORT void SELECT4LANDS();      // lands with their farms, edited in place; the land lookup
// Seasons, the close-off of the season in MrSeas's buffer and its history views (over MrW50)
ORVA_ZRV04_EXPORT void SEASONS();
ORVA_ZRV04_EXPORT void EDITSEASONS();
ORVA_ZRV04_EXPORT void CLOSEOFFSEASON();
ORVA_ZRV04_EXPORT void SEASONHISTORYALL();
ORVA_ZRV04_EXPORT void SEASONHISTORYAGENTS();
ORVA_ZRV04_EXPORT void SEASONHISTORYLANDS();
ORVA_ZRV04_EXPORT void SEASONHISTORYCROPS();
}
