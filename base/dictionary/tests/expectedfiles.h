// The record files as the dictionary documents them, written out as the documentation gives them
// (types and key attributes as text), for the dictionary's self-test to compare against.
#pragma once

#include <vector>

namespace expected {

struct Field
{
    const char *name;    // "Land:LandNumber"
    const char *type;    // "ULONG", "STRING(4)", "DECIMAL 7,2", "LONG (date)" ...
    int offset;
    int size;
    int places;
    const char *picture;
};

struct Key
{
    const char *name;
    std::vector<const char *> components; // "Land:FarmNumber", "DelND:AveIncome descending"
    const char *attributes;               // "primary, unique, case-insensitive, auto-number"
    const char *description;              // its own text in messages, or ""
};

struct File
{
    const char *label;
    const char *prefix;
    const char *diskName;                 // "MRLAND", or "GLO:SYS90" for a name global
    int recordSize;
    int fieldCount;
    std::vector<Field> fields;
    int keyCount;
    std::vector<Key> keys;
    const char *memo;
    int memoSize;
};

const std::vector<File> &files();

// One relation as the documentation lists it under its parent, in the order of registration.
struct Relation
{
    const char *parent; // "MrPack"
    const char *child;  // "MrCount"
    const char *childKey;
    const char *links;  // "Pack:CropCode = Cnt:CropCode; Pack:PackCode = Cnt:PackCode"
};

const std::vector<Relation> &relations();

} // namespace expected
