// The layout version of every record file; see layoutversions.h.
#include "companions/conversion/layoutversions.h"

#include <QRegularExpression>

namespace orvaconv {

namespace {

// Looks up layout version numbers in a fixed table and ranks data version texts. Checking and
// comparing share one parser, which splits a text into two numbers and lower-cased letters, so a
// text accepted by the check is also ranked by its parts. Nothing is kept between calls, so they
// may come in any order.
struct ParsedVersion
{
    bool valid = false;
    int major = 0;
    int minor = 0;
    QString letters;
};

ParsedVersion parse(const QString &text)
{
    // The point and the second number are optional only together: "1" matches, "5." does not.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?([A-Za-z]*)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    ParsedVersion v;
    if (!m.hasMatch())
        return v;
    // A number no int holds ("99999999999999999999") is no version, not version 0.
    bool majorRead = false;
    // Starts true because a missing second number is no failure: "1" stays valid with minor 0 and
    // equals "1.0".
    bool minorRead = true;
    v.major = m.captured(1).toInt(&majorRead);
    if (!m.captured(2).isEmpty())
        v.minor = m.captured(2).toInt(&minorRead);
    v.valid = majorRead && minorRead;
    v.letters = m.captured(3).toLower();
    return v;
}

constexpr LayoutVersion Layouts[] = {
    {"MrA01", 0},    {"MrAEval", 4},  {"MrATrgt", 5},  {"MrAcSale", 4},   {"MrAccs", 4},   {"MrActDt", 0},
    {"MrActHd", 0},  {"MrAgent", 4},  {"MrAgnDel", 3}, {"MrAvePr", 2},    {"MrCount", 0},  {"MrCrop", 6},
    {"MrCropV", 2},  {"MrDNNote", 0}, {"MrDelND", 23}, {"MrDelNH", 15},   {"MrFarm", 3},   {"MrGrade", 6},
    {"MrHist", 3},   {"MrItBUp", 0},  {"MrItSum", 2},  {"MrItem", 0},     {"MrLand", 6},   {"MrLndAct", 0},
    {"MrMDed", 5},   {"MrMark", 3},   {"MrMemo", 5},   {"MrNotes", 0},    {"MrPStore", 6}, {"MrPack", 8},
    {"MrPackItem", 2}, {"MrPalD", 0}, {"MrPalH", 3},   {"MrPalT", 5},     {"MrPallC", 5},  {"MrPallet", 6},
    {"MrPayC", 15},  {"MrPayD", 15},  {"MrPayDA", 15}, {"MrPayH", 8},     {"MrPick", 3},   {"MrPurcD", 6},
    {"MrPurcH", 3},  {"MrRecon", 0},  {"MrSAdv", 9},   {"MrSPay", 2},     {"MrSeas", 2},   {"MrSpec", 12},
    {"MrSpes", 0},   {"MrSum", 4},    {"MrSupp", 3},   {"MrTranCo", 3},   {"MrTrans", 2},  {"MrTransT", 4},
    {"MrVat", 4},    {"MrW50", 27},   {"QzA91", 3},    {"QzA92", 6},      {"QzA93", 3},    {"QzA94", 2},
    {"QzS90", 2},    {"QzS92", 4},
};

} // namespace

std::span<const LayoutVersion> layoutVersions()
{
    // The span views the static table, so it stays valid for the program's whole run.
    return Layouts;
}

int layoutVersion(const QString &label)
{
    for (const LayoutVersion &l : Layouts)
        if (label.compare(QLatin1String(l.label), Qt::CaseInsensitive) == 0)
            return l.version;
    // 0 is a real version here (MrItem), so it cannot mean "not found".
    return -1;
}

bool isVersion(const QString &text)
{
    return parse(text).valid;
}

QString versionShown(const QString &text)
{
    constexpr qsizetype Shown = 20;
    // A text of 21 characters becomes 20 and the ellipsis.
    return text.size() <= Shown ? text : text.left(Shown) + QChar(0x2026);
}

int compareVersions(const QString &a, const QString &b)
{
    const ParsedVersion x = parse(a);
    const ParsedVersion y = parse(b);
    if (x.valid != y.valid)
        return x.valid ? 1 : -1;
    // Two texts that are no versions tie, however they differ.
    if (!x.valid)
        return 0;
    // Compared as numbers, 10 ranks above 5; as text it would rank below.
    if (x.major != y.major)
        return x.major < y.major ? -1 : 1;
    if (x.minor != y.minor)
        return x.minor < y.minor ? -1 : 1;
    // No letters sort first, so "5.0" is below "5.0a".
    return x.letters == y.letters ? 0 : (x.letters < y.letters ? -1 : 1);
}

} // namespace orvaconv
