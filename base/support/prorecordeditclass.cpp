// The record editor's field list: built from a record group's layout, then named, typed, hidden
// and disabled by the caller. The edit window is in recordeditwindow.cpp.
#include "base/support/prorecordeditclass.h"

#include <algorithm>
#include <cmath>

#include "base/services/fieldqueue.h"
#include "base/services/queueviewer.h"
#include "base/support/recordgroup.h"
#include "runtime/core/fixedstring.h"
#include "runtime/ui/message.h"

namespace {

// Turns a record's layout into a flat list of rows, one per field or array element, and lets
// callers adjust those rows by label. INIT has BUILDRECORDFIELDQ fill RECORDFIELDQ and the sorted
// index FIELDREFQ together; SETFIELD, HIDEFIELD and DISABLEFIELD then look a label up through
// findRow and change the rows it points to. The index holds row numbers, so the two lists have to
// be rebuilt together, and a rebuild discards the adjustments made before it. DIMSFROMDIMNO
// supplies the subscripts in the names of array elements.
QString cut(const QString &text, int width)
{
    return rt::clipString(rt::cutString(text, width));
}

// Keeps what precedes the first bar: "Name|x" gives "Name", and text without a bar comes back
// whole.
QString beforeBar(const QString &text)
{
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    return bar < 0 ? text : text.left(bar);
}

zrv01::FieldQueue fieldListQueue(const RecordFieldQ &fields)
{
    using zrv01::QueueFieldKind;
    zrv01::FieldQueue q({{"Q:FieldNo", QueueFieldKind::Number, 0},   {"Q:NoOfDims", QueueFieldKind::Number, 0},
                         {"Q:DimNo", QueueFieldKind::Number, 0},     {"Q:IsGroup", QueueFieldKind::Number, 0},
                         {"Q:IsOver", QueueFieldKind::Number, 0},    {"Q:SameAs", QueueFieldKind::Number, 0},
                         {"Q:FieldLabel", QueueFieldKind::Text, 64}, {"Q:FieldName", QueueFieldKind::Text, 64},
                         {"Q:FieldType", QueueFieldKind::Text, 15},  {"Q:FieldPicture", QueueFieldKind::Text, 40},
                         {"Q:FieldSize", QueueFieldKind::Number, 0}, {"Q:IsStringField", QueueFieldKind::Number, 0},
                         {"Q:Disabled", QueueFieldKind::Number, 0},  {"Q:Hidden", QueueFieldKind::Number, 0},
                         {"Q:Dim1", QueueFieldKind::Number, 0},      {"Q:Dim2", QueueFieldKind::Number, 0},
                         {"Q:Dim3", QueueFieldKind::Number, 0},      {"Q:Dim4", QueueFieldKind::Number, 0}});
    for (const RECORDFIELDQTYPE &f : fields) {
        // The order has to match the column definitions above, because values are stored by
        // position. A new column needs an entry in both lists and a higher bound in the loop
        // below.
        const QString values[] = {QString::number(f.FIELDNO), QString::number(f.NOOFDIMS), QString::number(f.DIMNO),
                                  QString::number(f.ISGROUP), QString::number(f.ISOVER),  QString::number(f.SAMEAS),
                                  f.FIELDLABEL,               f.FIELDNAME,                f.FIELDTYPE,
                                  f.FIELDPICTURE,             QString::number(f.FIELDSIZE), QString::number(f.ISSTRINGFIELD),
                                  QString::number(f.DISABLED), QString::number(f.HIDDEN), QString::number(f.DIM1),
                                  QString::number(f.DIM2),    QString::number(f.DIM3),    QString::number(f.DIM4)};
        for (int i = 0; i < 18; ++i)
            q.setValue(i, values[i]);
        q.add();
    }
    return q;
}

zrv01::FieldQueue indexQueue(const FieldRefQ &index)
{
    zrv01::FieldQueue q({{"Q:FieldLabel", zrv01::QueueFieldKind::Text, 64}, {"Q:SeqNo", zrv01::QueueFieldKind::Number, 0}});
    for (const FIELDREFQTYPE &r : index) {
        q.setValue(0, r.FIELDLABEL);
        q.setValue(1, QString::number(r.SEQNO));
        q.add();
    }
    return q;
}

} // namespace

PRORECORDEDITCLASS::PRORECORDEDITCLASS()
    : RECORDFIELDQ(std::make_unique<RecordFieldQ>()), FIELDREFQ(std::make_unique<FieldRefQ>())
{
}

PRORECORDEDITCLASS::~PRORECORDEDITCLASS() = default;

void PRORECORDEDITCLASS::KILL() {}

// The relation manager and the record are kept as plain pointers, so the caller has to keep them
// alive while the editor uses them. A list that was cut short is accepted here: the result of the
// build is ignored.
void PRORECORDEDITCLASS::INIT(rt::RelationManager *relation, qint32 key, RecordGroup &record,
                              const QString &description)
{
    EDITRELATIONMANAGER = relation;
    EDITFILEKEY = key;
    EDITFILEBUFFER = &record;
    FILEDESCRIPTION = cut(description, 128);
    (void)BUILDRECORDFIELDQ(record, *RECORDFIELDQ, FIELDREFQ.get());
}

QString PRORECORDEDITCLASS::PREFIXREMOVED(const QString &label) const
{
    // Only the part up to the first colon goes: "LAND:LANDNUMBER" gives "LANDNUMBER", and "A:B:C"
    // gives "B:C".
    const qsizetype colon = label.indexOf(QLatin1Char(':'));
    return colon < 0 ? label : label.mid(colon + 1);
}

bool PRORECORDEDITCLASS::BUILDRECORDFIELDQ(const RecordGroup &record, RecordFieldQ &fields, FieldRefQ *index)
{
    fields.clear();
    if (index)
        index->clear();
    bool complete = true;
    for (int n = 1; n <= record.fieldCount(); ++n) {
        const RecordLayoutField &layout = record.field(n);
        RECORDFIELDQTYPE row;
        row.FIELDLABEL = cut(beforeBar(layout.label), 64);
        // The default display name is the label without its prefix, in lower case with a capital
        // first: "LAND:LANDNUMBER" becomes "Landnumber". SETFIELD can replace it later.
        QString work = PREFIXREMOVED(row.FIELDLABEL).toLower();
        if (!work.isEmpty())
            work[0] = work[0].toUpper();
        row.ISGROUP = layout.group;
        // The two rows are linked in both directions by field position, not by row number; the
        // numbers differ once an array has added extra rows. Every earlier field has added at
        // least one row, so back() exists here, and after an array it is the row of the last
        // element.
        if (n > 1 && record.sharesStorageWithPrevious(n)) {
            row.SAMEAS = n - 1;
            fields.back().ISOVER = n;
        }
        row.NOOFDIMS = layout.elements;
        if (layout.elements <= 1) {
            row.FIELDNO = n;
            row.FIELDNAME = cut(work, 64);
            row.DIMNO = 1;
            row.FIELDSIZE = layout.size;
            fields.push_back(row);
            continue;
        }
        if (layout.group) {
            // This row is a placeholder that is taken off again after the loop; fields behind the
            // group are not read.
            fields.push_back(row);
            rt::message(QStringLiteral("Dimensioned groups not implemented: ") + row.FIELDLABEL,
                        QStringLiteral("Ignore rest of columns"), rt::MessageIcon::Information);
            complete = false;
            break;
        }
        // Counts the digits of the highest element number so that all suffixes are equally long:
        // 12 elements give floor(1.08) + 1 = 2, hence "Amount_01" to "Amount_12".
        const int width = int(std::floor(std::log10(double(layout.elements)))) + 1;
        for (int j = 1; j <= layout.elements; ++j) {
            RECORDFIELDQTYPE element = row;
            // The link to the previous field belongs to the first element alone; copied to each
            // element it would mark them all as sharing storage.
            if (j > 1) {
                element.ISOVER = 0;
                element.SAMEAS = 0;
                element.ISGROUP = 0;
            }
            element.FIELDNAME = cut(work + QLatin1Char('_') + QStringLiteral("%1").arg(j, width, 10, QLatin1Char('0')), 64);
            element.FIELDNO = n;
            element.DIMNO = j;
            element.FIELDSIZE = layout.size;
            fields.push_back(element);
        }
    }
    // The row of a group that the list stopped at is not part of the list.
    if (!complete && !fields.empty() && fields.back().ISGROUP && fields.back().NOOFDIMS > 1) {
        // The field before the dropped group was marked as overlaid by it, and that mark would
        // point to a field that is not in the list.
        if (fields.back().SAMEAS && fields.size() > 1)
            fields[fields.size() - 2].ISOVER = 0;
        fields.pop_back();
    }
    if (index) {
        // Labels are indexed in lower case, with rows counted from 1 so that 0 can mean "not
        // found".
        for (size_t i = 0; i < fields.size(); ++i)
            index->push_back({fields[i].FIELDLABEL.toLower(), qint32(i + 1)});
        // The elements of an array share one label. A stable sort leaves them in row order, so a
        // search for the label finds the first element, from which SETFIELD and HIDEFIELD walk on.
        std::stable_sort(index->begin(), index->end(),
                         [](const FIELDREFQTYPE &a, const FIELDREFQTYPE &b) { return a.FIELDLABEL < b.FIELDLABEL; });
    }
    if (DEBUGON) {
        zrv01::QueueViewer::VIEW(fieldListQueue(fields), QStringLiteral("RecordFieldQ"));
        if (index)
            zrv01::QueueViewer::VIEW(indexQueue(*index), QStringLiteral("FieldRefQ"));
    }
    return complete;
}

int PRORECORDEDITCLASS::findRow(const QString &key, const QString &title, const QString &label)
{
    // The binary search relies on the index being sorted with this same comparison, and on a key
    // already in lower case. With equal labels it stops at the first one.
    const auto at = std::lower_bound(FIELDREFQ->begin(), FIELDREFQ->end(), key,
                                     [](const FIELDREFQTYPE &r, const QString &k) { return r.FIELDLABEL < k; });
    if (at != FIELDREFQ->end() && at->FIELDLABEL == key)
        return at->SEQNO;
    zrv01::QueueViewer::VIEW(indexQueue(*FIELDREFQ), title + label);
    return 0;
}

void PRORECORDEDITCLASS::SETFIELD(const QString &label, const QString &type, const QString &picture,
                                  const QString &externalName, qint32 dim1, qint32 dim2, qint32 dim3, qint32 dim4)
{
    const QString external = rt::clipString(beforeBar(externalName)).toLower();
    // A given external name decides which row is found, while the label still supplies the display
    // name. This lets a field be named differently from its label in the record.
    const QString key = external.isEmpty() ? rt::clipString(label).toLower() : external;
    const int row = findRow(key, QStringLiteral("SetField - Label not in buffer - FieldLabel: "), label);
    if (!row)
        return;
    const QString typeName = cut(type, 15).toUpper();
    const int elements = (*RECORDFIELDQ)[size_t(row - 1)].NOOFDIMS;
    // The element rows of an array follow each other: a field of 3 elements found at row 4 changes
    // indexes 3, 4 and 5. The size test stops the walk at the end of the list.
    for (int i = 0; i < elements && row - 1 + i < int(RECORDFIELDQ->size()); ++i) {
        RECORDFIELDQTYPE &f = (*RECORDFIELDQ)[size_t(row - 1 + i)];
        QString name = PREFIXREMOVED(rt::clipString(label));
        // The numbered suffix from the build gives way to subscripts: element 4 with dimensions 2
        // and 3 gets "[2,1]" behind its name.
        if (elements > 1)
            name += DIMSFROMDIMNO(f.DIMNO, dim1, dim2, dim3, dim4);
        f.FIELDNAME = cut(name, 64);
        f.FIELDTYPE = cut(type, 15);
        f.FIELDPICTURE = cut(picture, 40);
        // Compared in upper case, so the caller may write the type either way; FIELDTYPE keeps the
        // caller's spelling.
        f.ISSTRINGFIELD = typeName == QLatin1String("STRING") || typeName == QLatin1String("CSTRING")
            || typeName == QLatin1String("PSTRING") || typeName == QLatin1String("GROUP");
        f.DIM1 = dim1;
        f.DIM2 = dim2;
        f.DIM3 = dim3;
        f.DIM4 = dim4;
    }
}

void PRORECORDEDITCLASS::HIDEFIELD(const QString &label, bool hide)
{
    const QString key = rt::clipString(label).toLower();
    const int row = findRow(key, QStringLiteral("HideField - Label not in buffer - FieldLabel: "), label);
    if (!row)
        return;
    // Covers all elements of an array, because their rows are adjacent and carry the same label.
    for (size_t i = size_t(row - 1); i < RECORDFIELDQ->size() && (*RECORDFIELDQ)[i].FIELDLABEL.toLower() == key; ++i)
        (*RECORDFIELDQ)[i].HIDDEN = hide;
}

void PRORECORDEDITCLASS::DISABLEFIELD(const QString &label, bool disable)
{
    const int row = findRow(rt::clipString(label).toLower(), QStringLiteral("DisableField - Label not in buffer - FieldLabel: "),
                            label);
    if (row)
        (*RECORDFIELDQ)[size_t(row - 1)].DISABLED = disable;
}

// Overwrites every single setting, so to show just a few fields, hide all first and then call
// HIDEFIELD with false for those.
void PRORECORDEDITCLASS::HIDEALL(bool hide)
{
    for (RECORDFIELDQTYPE &f : *RECORDFIELDQ)
        f.HIDDEN = hide;
}

QString PRORECORDEDITCLASS::DIMSFROMDIMNO(qint32 element, qint32 dim1, qint32 dim2, qint32 dim3, qint32 dim4,
                                          qint32 *sub1, qint32 *sub2, qint32 *sub3, qint32 *sub4)
{
    const qint64 dims[5] = {0, dim1, dim2, dim3, dim4};
    // The last non-zero dimension sets the number of subscripts. The sizes from dim2 up to that
    // one must be non-zero, since their products are used as divisors below.
    int r = 0;
    for (int i = 1; i <= 4; ++i)
        if (dims[i] != 0)
            r = i;
    qint64 subs[5] = {0, 0, 0, 0, 0};
    // With one dimension or none the element number is itself the subscript: element 5 gives
    // "[5]".
    if (r <= 1) {
        subs[1] = element;
        r = 1;
    } else {
        const qint64 d = element - 1;
        // The number of elements that one step of subscript i spans, which is the product of the
        // dimensions after it. The last subscript therefore runs fastest.
        auto m = [&](int i) {
            qint64 product = 1;
            for (int k = i + 1; k <= r; ++k)
                product *= dims[k];
            return product;
        };
        // For dimensions 2, 3, 4 and element 18, d is 17, m(1) is 12 and m(2) is 4. The first
        // subscript is 17 / 12 + 1 = 2, the second 17 / 4 + 1 - 1 * 3 = 2 and the last 17 % 4 + 1
        // = 2, giving "[2,2,2]".
        subs[1] = d / m(1) + 1;
        for (int i = 2; i < r; ++i)
            subs[i] = d / m(i) + 1 - (d / m(i - 1)) * dims[i];
        // The remainder in C++ takes the sign of d, so the size is added and the remainder taken
        // again to keep the subscript within 1 to the size.
        subs[r] = ((d % dims[r]) + std::abs(dims[r])) % dims[r] + 1;
    }
    QStringList parts;
    for (int i = 1; i <= r; ++i)
        parts << QString::number(subs[i]);
    qint32 *out[5] = {nullptr, sub1, sub2, sub3, sub4};
    // Receivers that were not passed are skipped; those beyond the last dimension get 0.
    for (int i = 1; i <= 4; ++i)
        if (out[i])
            *out[i] = qint32(subs[i]);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

void PRORECORDEDITCLASS::VIEW()
{
    zrv01::QueueViewer::VIEW(fieldListQueue(*RECORDFIELDQ), QStringLiteral("RecordFieldQ"));
    zrv01::QueueViewer::VIEW(indexQueue(*FIELDREFQ), QStringLiteral("FieldRefQ"));
}
