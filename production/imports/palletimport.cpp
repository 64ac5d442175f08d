// The pallet file's import into MrPallet and MrPallC; see palletimport.h.
#include "production/imports/palletimport.h"

#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/dictionary/farmfiles.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/stockfiles.h"
#include "production/imports/openedfiles.h"
#include "production/imports/palletline.h"
#include "runtime/core/daynumber.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/references.h"
#include "runtime/records/transaction.h"

namespace zrv06::imports {
namespace {

constexpr int LockSeconds = 1;

using rt::inLanguage;

template<size_t N>
void put(char (&field)[N], const QString &text)
{
    rt::toStringField(text, field, int(N));
}

template<size_t N>
QString text(const char (&field)[N])
{
    return rt::fromStringField(field, int(N));
}

// The data set's grade code of the service's grade code within `crop`; blank when the crop or
// the grade is not on file. A blank service code names no grade (every grade without a service
// code would match it).
QString gradeCode(const QString &crop, const QString &palltrack)
{
    if (palltrack.trimmed().isEmpty())
        return QString();
    ACCESS_MrCrop().file().clearBuffer();
    put(CROP().CropCode, crop);
    // A crop not on file leaves the buffer cleared: its number is 0, as the grade's look-up takes it.
    (void)ACCESS_MrCrop().fetch(CROP_CROPCODEKEY);
    const quint32 cropNumber = CROP().CropNumber;
    ACCESS_MrGrade().file().clearBuffer();
    GRADE().CropNumber = cropNumber;
    put(GRADE().PallTrackCode, palltrack);
    return ACCESS_MrGrade().fetch(GRADE_CROPPALLTRACKKEY) ? text(GRADE().GradeCode) : QString();
}

// The data set's farm of the service's farm code; 0 when none (or the code is blank).
quint32 farmNumber(const QString &palltrack)
{
    if (palltrack.trimmed().isEmpty())
        return 0;
    ACCESS_MrFarm().file().clearBuffer();
    put(FARM().PallTrackCode, palltrack);
    return ACCESS_MrFarm().fetch(FARM_PALLTRACKCODEKEY) ? FARM().FarmNumber : 0;
}

// The data set's grade and farm of each service code met in one read: the read's transaction
// keeps the master files as they are, so each is looked up once.
struct Translations
{
    std::map<std::pair<QString, QString>, QString> grades;   // (crop, service grade) -> grade
    std::map<QString, quint32> farms;

    QString grade(const QString &crop, const QString &palltrack)
    {
        const auto key = std::make_pair(crop, palltrack);
        auto it = grades.find(key);
        if (it == grades.end())
            it = grades.emplace(key, gradeCode(crop, palltrack)).first;
        return it->second;
    }
    quint32 farm(const QString &palltrack)
    {
        auto it = farms.find(palltrack);
        if (it == farms.end())
            it = farms.emplace(palltrack, farmNumber(palltrack)).first;
        return it->second;
    }
};

// The pallet's fields as the line sets them; a column the line does not reach leaves its field.
void apply(const PalletLine &l, MrPalletRecord &p, Translations &codes)
{
    if (l.mixed)
        p.MixedPallet = 1;
    put(p.DelNNumber, l.deliveryNote);
    rt::dateFieldFromDayNumber(l.datePacked, p.DatePacked);
    put(p.AgentCode, l.agent);
    put(p.CropCode, l.crop);
    put(p.VarietyCode, l.variety);
    put(p.PackCode, l.pack);
    put(p.GradeCode, codes.grade(l.crop, l.palltrackGrade));
    put(p.CountCode, l.count);
    put(p.MarkCode, l.market);
    if (l.has(FarmColumn))
        p.FarmNumber = codes.farm(l.palltrackFarm);
    if (l.has(OrderColumn))
        put(p.OrderNumber, l.order);
    if (l.has(TransporterColumn))
        put(p.TransportCode, l.transporter);
    if (l.has(VehicleColumn))
        put(p.VehRegistration, l.vehicle);
    if (l.has(LandColumn))
        put(p.LandCode, l.land);
}

// The content of pallet `p` as its key names it, with `cartons`.
void contentOf(const MrPalletRecord &p, qint32 cartons, MrPallCRecord &c)
{
    ACCESS_MrPallC().file().clearBuffer();
    std::memcpy(c.PalletNumber, p.PalletNumber, sizeof c.PalletNumber);
    std::memcpy(c.LandCode, p.LandCode, sizeof c.LandCode);
    std::memcpy(c.StoreCode, p.StoreCode, sizeof c.StoreCode);
    std::memcpy(c.CropCode, p.CropCode, sizeof c.CropCode);
    std::memcpy(c.VarietyCode, p.VarietyCode, sizeof c.VarietyCode);
    std::memcpy(c.GradeCode, p.GradeCode, sizeof c.GradeCode);
    std::memcpy(c.PackCode, p.PackCode, sizeof c.PackCode);
    std::memcpy(c.CountCode, p.CountCode, sizeof c.CountCode);
    c.Cartons = cartons;
}

} // namespace

PalletFileRead readPalletLines(const ImportLines &lines, const std::atomic<bool> *cancel, const RunProgress &progress)
{
    PalletFileRead r;
    const auto failed = [&r](const QString &why) {
        r.error = why;
        r.linesRead = r.linesKnown = r.palletsAdded = 0;
        return r;
    };
    // A file is read whole or not at all: every line is checked before anything is stored, and
    // read again as it is stored rather than held. The first line names the columns.
    qint64 total = 0;
    {
        ImportLines::Reader reader(lines);
        QString text;
        PalletLine l;
        QString reason;
        while (reader.next(&text, MaxPalletLineLength))
            if (reader.number() == 1)
                continue;
            else if (parsePalletLine(text, &l, &reason, false))
                ++total;
            else if (!reason.isEmpty())
                r.rejected.add(int(reader.number()), reason);
    }
    if (!r.rejected.isEmpty()) {
        r.ok = true;
        return r;
    }

    const OpenedFiles files{&ACCESS_MrPallet(), &ACCESS_MrPallC(), &ACCESS_MrCrop(), &ACCESS_MrGrade(), &ACCESS_MrFarm()};
    if (!files.ok())
        return failed(rt::ThreadContext::current().errorText());
    rt::RecordFile &pallets = ACCESS_MrPallet().file();
    rt::RecordFile &contents = ACCESS_MrPallC().file();
    rt::Transaction transaction;
    if (!transaction.begin(LockSeconds, {&pallets, &contents}))
        return failed(rt::ThreadContext::current().errorText());
    // The codes are stored as the file gives them, whether on file or not: the notes from
    // pallets look each up when they place the pallet (palletnotes.h). A content's pallet is
    // written just before it in this transaction.
    const rt::ReferencesNotChecked asTheFileGivesThem;

    std::set<qint64> contentsOfThisFile;   // positions of the contents this file added
    Translations codes;
    ImportLines::Reader reader(lines);
    QString text;
    PalletLine l;
    QString reason;
    for (qint64 i = 0; reader.next(&text, MaxPalletLineLength);) {
        if (reader.number() == 1 || !parsePalletLine(text, &l, &reason))
            continue;
        if (cancel && cancel->load()) {
            r.cancelled = true;
            return r;
        }
        if (progress)
            progress(i++, total);
        const int lineNumber = int(reader.number());

        pallets.clearBuffer();
        put(PALL().PalletNumber, l.palletNumber);
        const bool existing = ACCESS_MrPallet().fetch(PALL_KEYPALLETNUMBER);
        if (!existing)
            put(PALL().PalletNumber, l.palletNumber);
        MrPalletRecord pallet = PALL();
        apply(l, pallet, codes);

        MrPallCRecord &content = PALC();
        contentOf(pallet, l.cartons, content);
        const bool known = ACCESS_MrPallC().fetch(PALC_KEYPALLETNUMBER);
        if (known && !contentsOfThisFile.contains(contents.position())) {
            ++r.linesKnown;
            continue;
        }
        const qint64 palletCartons = (existing ? qint64(pallet.Cartons) : 0) + l.cartons;
        const qint64 contentCartons = (known ? qint64(content.Cartons) : 0) + l.cartons;
        if (palletCartons > std::numeric_limits<qint32>::max() || contentCartons > std::numeric_limits<qint32>::max()) {
            r.rejected.add(lineNumber, inLanguage("the pallet would hold more cartons than can be stored",
                                                      "die palet sou meer kartonne hou as wat gestoor kan word"));
            continue;
        }

        pallet.Cartons = qint32(palletCartons);
        if (!existing)
            pallet.MarkRecord = PalletWaitingForNote;
        PALL() = pallet;
        if (!(existing ? ACCESS_MrPallet().tryUpdate() : ACCESS_MrPallet().tryInsert()))
            return failed(inLanguage("Error writing pallet %1 ...|Error - %2", "Fout met skryf van palet %1 ...|Fout - %2")
                              .arg(l.palletNumber, rt::ThreadContext::current().errorText()));
        if (!existing)
            ++r.palletsAdded;

        if (known) {
            content.Cartons = qint32(contentCartons);
            if (!ACCESS_MrPallC().tryUpdate())
                return failed(inLanguage("Error adding mixed pallet ...|Error - %1", "Fout as ons die gemengde pallet probeer skep ...|Fout - %1")
                                  .arg(rt::ThreadContext::current().errorText()));
        } else {
            contentOf(pallet, l.cartons, content);
            if (!ACCESS_MrPallC().tryInsert())
                return failed(inLanguage("Error adding mixed pallet ...|Error - %1", "Fout as ons die gemengde pallet probeer skep ...|Fout - %1")
                                  .arg(rt::ThreadContext::current().errorText()));
            contentsOfThisFile.insert(contents.position());
        }
        ++r.linesRead;
    }
    if (cancel && cancel->load()) {
        r.cancelled = true;
        return r;
    }
    if (!r.rejected.isEmpty()) {
        // The guard rolls back what the file's other lines stored.
        r.linesRead = r.linesKnown = r.palletsAdded = 0;
        r.ok = true;
        return r;
    }
    // The file still holds what was read: a file still being written is not read in part.
    if (QString changed; !lines.unchanged(&changed))
        return failed(changed);
    if (!transaction.commit())
        return failed(rt::ThreadContext::current().errorText());
    if (progress)
        progress(total, total);
    r.ok = true;
    return r;
}

} // namespace zrv06::imports
