// The shipped contents of the language file's pro100 and pro110 tables and the first-start copy
// of the shipped file.
#include "base/services/languagesetup.h"

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/services/languagefile.h"
#include "runtime/core/filenames.h"
#include "runtime/records/recordfile.h"

namespace zrv01::languagesetup {

QList<LanguageRow> shippedLanguages()
{
    return {
        {1, QStringLiteral("English"), QStringLiteral("Choose Language"), QStringLiteral("Language"),
         QStringLiteral("&Choose"), QStringLiteral("Close"), QStringLiteral("Help")},
        {2, QStringLiteral("Afrikaans"), QStringLiteral("Kies Taal"), QStringLiteral("Taal"),
         QStringLiteral("&Kies"), QStringLiteral("Klaar"), QStringLiteral("Help")},
    };
}

QList<ControlType> shippedControlTypes()
{
    // code, name, text, status-bar message, tip. A list's "text" is its column headers.
    return {
        {2, QStringLiteral("String"), true, false, true},
        {3, QStringLiteral("Image"), false, false, true},
        {8, QStringLiteral("Entry"), false, true, true},
        {9, QStringLiteral("Button"), true, true, true},
        {10, QStringLiteral("Prompt"), true, true, true},
        {11, QStringLiteral("Option"), true, true, true},
        {12, QStringLiteral("Check"), true, true, true},
        {13, QStringLiteral("Group"), true, false, true},
        {14, QStringLiteral("List"), true, true, true},
        {15, QStringLiteral("Combo"), true, true, true},
        {17, QStringLiteral("Text"), false, true, true},
        {19, QStringLiteral("Menu"), true, true, true},
        {20, QStringLiteral("Item"), true, true, true},
        {21, QStringLiteral("Radio"), true, true, true},
        {24, QStringLiteral("Frame"), true, false, false},
        {25, QStringLiteral("Window"), true, false, false},
        {33, QStringLiteral("DropList"), true, true, true},
        {34, QStringLiteral("DropCombo"), true, true, true},
        {35, QStringLiteral("Progress"), false, true, true},
        {37, QStringLiteral("Sheet"), false, true, true},
        {38, QStringLiteral("Tab"), true, true, true},
    };
}

namespace {

// Adds the row in the buffer, or writes it over the row with the same primary key.
bool addOrPut(rt::RecordFile &f, int primaryKey, const void *row, int size)
{
    QByteArray wanted(static_cast<const char *>(row), size);
    if (f.get(primaryKey)) {
        std::memcpy(f.buffer(), wanted.constData(), size);
        return f.put();
    }
    std::memcpy(f.buffer(), wanted.constData(), size);
    return f.add();
}

} // namespace

bool writeTables(const QString &tableBase)
{
    PRO100Record r100{};
    rt::RecordFile f100(LanguageFile::declaration(LanguageFile::Pro100), &r100);
    f100.setDiskName(tableBase + LanguageFile::tableName(LanguageFile::Pro100));
    f100.setCreate(true);
    if (!f100.open(rt::openmode::Shared))
        return false;
    for (const LanguageRow &l : shippedLanguages()) {
        f100.clearBuffer();
        r100.TAALNO = l.number;
        LanguageFile::setString(r100.TAALBESKRYF, 25, l.name);
        LanguageFile::setString(r100.KIESTAALBYSKRIF, 40, l.chooseTitle);
        LanguageFile::setString(r100.TAALBYSKRIF, 20, l.language);
        LanguageFile::setString(r100.KIESBYSKRIF, 20, l.choose);
        LanguageFile::setString(r100.KLAARBYSKRIF, 20, l.close);
        LanguageFile::setString(r100.HELPBYSKRIF, 20, l.help);
        const PRO100Record row = r100;
        if (!addOrPut(f100, LanguageFile::F100_TAALNOKEY, &row, sizeof row))
            return false;
    }
    PRO110Record r110{};
    rt::RecordFile f110(LanguageFile::declaration(LanguageFile::Pro110), &r110);
    f110.setDiskName(tableBase + LanguageFile::tableName(LanguageFile::Pro110));
    f110.setCreate(true);
    if (!f110.open(rt::openmode::Shared))
        return false;
    for (const ControlType &t : shippedControlTypes()) {
        f110.clearBuffer();
        r110.CONTROLEQNO = t.CONTROLEQNO;
        LanguageFile::setString(r110.CONTROLNAAM, 15, t.CONTROLNAAM);
        r110.TEXTTOELAATBAAR = t.TEXTTOELAATBAAR ? 1 : 0;
        r110.HLPTOELAATBAAR = t.HLPTOELAATBAAR ? 1 : 0;
        r110.TIPTOELAATBAAR = t.TIPTOELAATBAAR ? 1 : 0;
        const PRO110Record row = r110;
        if (!addOrPut(f110, LanguageFile::F110_CONTROLEQNOKEY, &row, sizeof row))
            return false;
    }
    return true;
}

QString shippedFileName()
{
    return QStringLiteral("ZRVlan.vrx");
}

bool installLanguageFile(const QString &programDir, const QString &shareDir)
{
    const QString target = rt::findFileNoCase(QDir(programDir).filePath(shippedFileName()));
    if (QFileInfo::exists(target))
        return true;
    QStringList sources;
    if (!shareDir.isEmpty()) {
        sources << QDir(shareDir).filePath(shippedFileName());
    } else {
        const QString appDir = QCoreApplication::applicationDirPath();
        sources << QDir(appDir).filePath(shippedFileName())
                << QDir(appDir).filePath(QStringLiteral("../share/orva/") + shippedFileName());
    }
    for (const QString &candidate : std::as_const(sources)) {
        const QString source = rt::findFileNoCase(candidate);
        if (!QFileInfo::exists(source))
            continue;
        QDir().mkpath(programDir);
        // Copy to a temporary name first so a broken copy never passes for the language file.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(source, partial))
            return false;
        return QFile::rename(partial, target);
    }
    return false;
}

} // namespace zrv01::languagesetup
