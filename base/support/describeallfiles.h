// The description table of every record file and field for the support tools, written into a
// dictionary object from the files' own declarations: labels, prefixes, field names, types,
// pictures and descriptions come from base/dictionary, so the layouts exist once.
#pragma once

#include <QString>

#include "zrv01_export.h"

class PRODICTIONARYCLASS;

namespace rt {
struct FieldDecl;
}

// Adds every file of the dictionary, in the byte order of their labels, with its fields (the
// memo last), then sorts the object's file list by label. The object should hold an empty file
// list; without one, each add shows its own message.
ORVA_ZRV01_EXPORT void DescribeAllFiles(PRODICTIONARYCLASS &dictionary);

namespace zrv01 {
// The type keyword of a declared field: "BYTE", "SHORT", ... "STRING", "DATE".
ORVA_ZRV01_EXPORT QString fieldTypeKeyword(const rt::FieldDecl &field);
// The record driver's name as the description table gives it.
ORVA_ZRV01_EXPORT QString recordDriverName();
}
