// Capture, apply and carry of a structure's texts. Invariants:
//  (1) a captured queue holds one entry per control number from 0 to the last field, in walk
//      order, so two queues of the same structure line up entry by entry;
//  (2) apply changes nothing before both checks of an entry passed, so a definition that no
//      longer fits never puts a text on the wrong control.
#include "base/services/structuretranslation.h"

#include "base/services/protaalclass.h"
#include "base/services/servicemessages.h"
#include "base/services/translationtarget.h"
#include "runtime/core/fixedstring.h"

namespace zrv01::structuretext {

namespace {

// Reads a structure's texts into a queue of entries, writes a stored queue back onto the
// structure, and moves translations from an old definition to a new one. capture() walks the
// control numbers; apply() captures the live structure again and compares it with the stored queue
// as it writes; carry() works on queues alone. For list controls the column headers travel inside
// TEKS between "~" marks, and headersOf() and replaceHeaders() bring them back into the format
// string.
constexpr int MenuType = 19;
constexpr int MenuItemType = 20;

QueueShower &queueShower()
{
    static QueueShower shower;
    return shower;
}

void showQueues(const QList<FieldEntry> &captured, const QList<FieldEntry> &stored)
{
    if (const QueueShower &show = queueShower()) {
        show(captured, QStringLiteral("VeldQ"));
        show(stored, QStringLiteral("NuweVeldQ"));
    }
}

bool blank(const QString &s)
{
    return rt::clipString(s).isEmpty();
}

// The text of a control with its column headers: "~h1~h2~" after the clipped text.
QString withHeaders(const QString &text, const QString &format)
{
    QString result = rt::clipString(text);
    qsizetype search = 0;
    for (;;) {
        const qsizetype open = format.indexOf(QLatin1Char('~'), search);
        if (open < 0)
            break;
        const qsizetype close = format.indexOf(QLatin1Char('~'), open + 1);
        if (close < 0)
            break;
        // The closing "~" is left to the next piece or the final append: text "List" with format
        // "20L~Name~30L~City~" gives "List~Name~City~". The + 1 in the test below reserves room
        // for that last mark.
        const QString header = format.mid(open, close - open);   // "~" and the header
        if (result.size() + header.size() + 1 > MaxText)
            break;
        result += header;
        search = close + 1;
    }
    return result + QLatin1Char('~');
}

} // namespace

bool isListType(int typeCode)
{
    return typeCode == 14 || typeCode == 15 || typeCode == 33 || typeCode == 34;
}

QList<FieldEntry> capture(const TranslationTarget &target, int lastField)
{
    // A last field of -174 walks 0, -1, ... -174 and gives 175 entries. A last field of 0 takes
    // the same branch but stops after one entry.
    const int step = lastField <= 0 ? -1 : 1;
    QList<FieldEntry> entries;
    for (int n = 0;; n += step) {
        FieldEntry e;
        e.NO = n;
        e.TIPE = target.typeCode(n);
        if (e.TIPE != 0) {
            e.TEKS = rt::clipString(target.text(n)).left(MaxText);
            e.BDS = rt::clipString(target.message(n)).left(MaxMessage);
            e.TIP = rt::clipString(target.tip(n)).left(MaxText);
            if (isListType(e.TIPE))
                e.TEKS = withHeaders(e.TEKS, target.format(n));
            if (e.TIPE == MenuItemType && e.TEKS.isEmpty()) {
                e.BDS.clear();
                e.TIP.clear();
            }
        }
        // Appended even for type 0, with empty texts, because apply() pairs entries by position.
        entries.append(e);
        if (n == lastField)
            break;
    }
    return entries;
}

// Text before the first "~" is dropped and a piece without a closing mark is ignored:
// "List~Name~City~" gives Name and City. An empty piece stays as an empty header, so later ones
// keep their column.
QStringList headersOf(const QString &teks)
{
    const qsizetype first = teks.indexOf(QLatin1Char('~'));
    QStringList headers;
    if (first < 0 || rt::clipString(teks) == QStringLiteral("~"))
        return headers;
    qsizetype from = first + 1;
    for (;;) {
        const qsizetype next = teks.indexOf(QLatin1Char('~'), from);
        if (next < 0)
            break;
        headers.append(teks.mid(from, next - from));
        from = next + 1;
    }
    return headers;
}

// Each header in turn replaces what stands between the next pair of "~" marks; copy stops on the
// closing mark, so that it goes along with the next stretch. Format "20L~Name~30L~City~" with Naam
// and Stad becomes "20L~Naam~30L~Stad~". Surplus headers are ignored, and columns without one keep
// their design header.
QString replaceHeaders(const QString &format, const QStringList &headers)
{
    QString result;
    qsizetype copy = 0;
    qsizetype search = 0;
    for (const QString &header : headers) {
        const qsizetype open = format.indexOf(QLatin1Char('~'), search);
        if (open < 0)
            break;
        const qsizetype close = format.indexOf(QLatin1Char('~'), open + 1);
        if (close < 0)
            break;
        result += format.mid(copy, open + 1 - copy) + rt::clipString(header);
        copy = close;
        search = close + 1;
    }
    result += rt::clipString(format.mid(copy));
    return result.left(MaxText);
}

ApplyResult apply(TranslationTarget &target, const QList<FieldEntry> &stored, int lastField, qint32 structureNo,
                  const QString &languageName)
{
    const QList<FieldEntry> captured = capture(target, lastField);
    if (captured.size() != stored.size()) {
        ServiceMessages::show(QStringLiteral("Error %1").arg(structureNo),
                              QStringLiteral("Definition in %1 outdated").arg(rt::clipString(languageName)));
        showQueues(captured, stored);
        return ApplyResult::Outdated;
    }
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const FieldEntry &s = stored[i];
        const FieldEntry &c = captured[i];
        if (s.NO != c.NO || s.TIPE != c.TIPE) {
            // A menu stored with type 0 is accepted and left as it is; any other difference stops
            // the run, and entries before it keep the texts already set.
            if (c.TIPE == MenuType && s.TIPE == 0)
                continue;
            ServiceMessages::show(QStringLiteral("Fout %1").arg(structureNo),
                                  QStringLiteral("Definisie verskil veld %1|Veldno: %2/%3|Tipe  : %4/%5")
                                      .arg(c.NO).arg(s.NO).arg(c.NO).arg(s.TIPE).arg(c.TIPE));
            return ApplyResult::Mismatch;
        }
        const int n = c.NO;
        const bool list = isListType(s.TIPE);
        // TEKS of a list carries the headers behind the text, so only the headers are used,
        // through the format, and setText() below is barred for lists.
        if (list) {
            const QStringList headers = headersOf(s.TEKS);
            if (!headers.isEmpty())
                (void)target.setFormat(n, replaceHeaders(target.format(n), headers));
        }
        const std::optional<ControlType> type = PROTAALCLASS::controlType(s.TIPE);
        if (!type)
            continue;
        // A blank stored text never overwrites, so an untranslated control keeps the text it has.
        if (type->TEXTTOELAATBAAR && !list && !blank(s.TEKS))
            target.setText(n, rt::clipString(s.TEKS));
        if (type->HLPTOELAATBAAR && !blank(s.BDS))
            target.setMessage(n, rt::clipString(s.BDS));
        if (type->TIPTOELAATBAAR && !blank(s.TIP))
            target.setTip(n, rt::clipString(s.TIP));
    }
    return ApplyResult::Applied;
}

QList<FieldEntry> carry(const QList<FieldEntry> &oldHome, const QList<FieldEntry> &newHome,
                        const QList<FieldEntry> &oldTranslation)
{
    enum Kind { None, Text, Message, Tip };
    const auto chosen = [](const FieldEntry &e, Kind kind) {
        return kind == Text ? rt::clipString(e.TEKS) : kind == Message ? rt::clipString(e.BDS) : rt::clipString(e.TIP);
    };
    QList<FieldEntry> result;
    result.reserve(newHome.size());
    for (const FieldEntry &entry : newHome) {
        FieldEntry out = entry;
        // The first permitted text that is not blank, in the order text, message, tip, identifies
        // the control; with none, the entry keeps its new home texts.
        Kind kind = None;
        if (const std::optional<ControlType> type = PROTAALCLASS::controlType(entry.TIPE)) {
            if (type->TEXTTOELAATBAAR && !blank(entry.TEKS))
                kind = Text;
            else if (type->HLPTOELAATBAAR && !blank(entry.BDS))
                kind = Message;
            else if (type->TIPTOELAATBAAR && !blank(entry.TIP))
                kind = Tip;
        }
        if (kind != None) {
            const QString wanted = chosen(entry, kind);
            // The match goes by type and text, so a renumbered control keeps its translation:
            // Close at 5 in the old home and at 7 in the new takes all three texts of translation
            // entry 5. The first match ends the search, so duplicates share one translation; if
            // that number has none, the home texts stay.
            for (const FieldEntry &old : oldHome) {
                if (old.TIPE != entry.TIPE || chosen(old, kind) != wanted)
                    continue;
                for (const FieldEntry &t : oldTranslation) {
                    if (t.NO == old.NO) {
                        out.TEKS = t.TEKS;
                        out.BDS = t.BDS;
                        out.TIP = t.TIP;
                        break;
                    }
                }
                break;
            }
        }
        result.append(out);
    }
    return result;
}

void setQueueShower(QueueShower shower)
{
    queueShower() = std::move(shower);
}

} // namespace zrv01::structuretext
