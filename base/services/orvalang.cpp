// orvalang: builds the shipped language file "ZRVlan.vrx" from the translation sources of every
// library, and checks that every window, report and menu has its Afrikaans texts.
//
// THE TRANSLATION SOURCES
// Each library keeps its Afrikaans texts in plain UTF-8 files named "*.af.txt" beside its code
// (one per folder is usual: base/services/services.af.txt). The design language of every window
// and report is English; a source only gives the Afrikaans. Lines:
//
//     # a comment; blank lines are ignored
//     English<TAB>Afrikaans           a text translated wherever it stands: a caption, prompt,
//                                     button, tab, menu item, status-bar message, tool tip or one
//                                     column header of a list
//     [procedure structure]           the lines after it apply only to that structure, e.g.
//                                     "[KIESTAAL Window]", "[PrintAgents report]", "[Main AppFrame]";
//                                     lines before the first section apply to every structure of
//                                     the library
//     n<TAB>English<TAB>Afrikaans     within a section: control n only (n.msg its message, n.tip
//                                     its tip, n.h1, n.h2 ... its column headers), for a text that
//                                     needs different Afrikaans in different places; the English
//                                     must equal the design text, or the line is reported outdated
//
// Texts are matched exactly (the "&" of an accelerator included), without surrounding blanks. A
// structure's texts are looked up in its numbered lines, then its section, then the library-wide
// lines. A plain "English<TAB>Afrikaans" file without sections is thus a valid source.
//
// HOW IT WORKS
// Every library exports "<TARGET>_registerStructures" (see structureregistry.h); the tool loads
// each library, opens every registered structure offscreen, records its design texts into a new
// language file in capture mode (the English definition, exactly as the running program records
// it), translates them with the sources and stores the Afrikaans definition beside it. pro100
// and pro110 get the shipped languages and control types (languagesetup.h).
//
// USAGE
//   orvalang --out FILE [--check] [--lib KEY=LIBRARY]... [--source KEY=FILE]... [--code DIR]...
//   orvalang --verify FILE [--keys] [--lib KEY=LIBRARY]...
// --check fails (exit 1) on any text without Afrikaans; without it they are only listed.
// --code reads the texts the program builds in code under DIR (the English/Afrikaans pairs of its
// C++ sources, test folders and build trees left out) for the same word checks as the sources.
// --verify opens every structure in Afrikaans over an existing language file and fails on any
// message of the engine ("Not translated", an outdated definition); with --keys it also fails on
// two controls of one window that answer the same Alt-key, in English and in Afrikaans. CMake
// runs the build for bin/ZRVlan.vrx, and CTest runs --check and --verify as the coverage tests.
#include <QApplication>
#include <QWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "base/services/languagefile.h"
#include "base/services/languagesetup.h"
#include "base/services/languagesource.h"
#include "base/services/protaalclass.h"
#include "base/services/servicemessages.h"
#include "base/services/structureregistry.h"
#include "base/services/structuretranslation.h"
#include "base/services/translationtarget.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/accesskeys.h"
#include "runtime/ui/window.h"

namespace {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

struct Options
{
    QString out;
    QString verify;
    bool check = false;
    bool keys = false;   // with --verify: no two controls of a window share an Alt-key
    QList<std::pair<QString, QString>> libraries;   // key, shared library path
    QList<std::pair<QString, QString>> sources;     // key, source file
    QStringList code;                               // folders of C++ sources whose pairs are checked
};

// The C++ sources under `dir` whose texts the program shows: tests and build trees (a folder
// holding a CMakeCache.txt) are not among them.
QStringList codeFilesUnder(const QString &dir)
{
    QStringList files;
    const QDir here(dir);
    if (here.exists(QStringLiteral("CMakeCache.txt")))
        return files;
    for (const QFileInfo &f : here.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (f.isDir() && f.fileName() != QLatin1String("tests") && !f.fileName().startsWith(QLatin1Char('.')))
            files << codeFilesUnder(f.filePath());
        else if (f.isFile() && (f.suffix() == QLatin1String("cpp") || f.suffix() == QLatin1String("h")))
            files << f.filePath();
    }
    return files;
}

bool loadLibraries(const Options &o)
{
    for (const auto &[key, path] : o.libraries) {
        if (path.isEmpty())
            continue;
        auto *lib = new QLibrary(path);   // kept loaded for the whole run: the registry holds its code
        if (!lib->load()) {
            err() << "orvalang: " << lib->errorString() << Qt::endl;
            return false;
        }
        const QString target = QFileInfo(path).completeBaseName().remove(QRegularExpression(QStringLiteral("^lib")));
        const QByteArray symbol = (target + QStringLiteral("_registerStructures")).toLatin1();
        if (auto fn = reinterpret_cast<void (*)()>(lib->resolve(symbol.constData())))
            fn();
        else
            err() << "orvalang: " << path << " has no " << symbol << "; it has no structures" << Qt::endl;
    }
    return true;
}

// Two controls of one window that answer the same Alt-key: the key then only moves the focus
// between them instead of pressing either.
QStringList accessKeyClashes()
{
    QStringList clashes;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            clashes << rt::accessKeyClashes(top);
    return clashes;
}

qint32 structureNumber(const QString &base, const zrv01::StructureEntry &e)
{
    PRO101Record r{};
    rt::RecordFile f(LanguageFile::declaration(LanguageFile::Pro101), &r);
    f.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro101));
    if (!f.open(rt::openmode::Shared))
        return 0;
    LanguageFile::setString(r.APPNAAM, 16, e.libraryKey);
    LanguageFile::setString(r.PROCNAAM, 80, e.procedureName);
    LanguageFile::setString(r.STRUKTUURNAAM, 32, e.structureName);
    return f.get(LanguageFile::F101_STRUKTUURIDKEY) ? r.STRUKTUURNO : 0;
}

bool storeAfrikaans(const QString &base, qint32 number, const QByteArray &definition)
{
    PRO102Record r{};
    rt::RecordFile f(LanguageFile::declaration(LanguageFile::Pro102), &r);
    f.setDiskName(base + LanguageFile::tableName(LanguageFile::Pro102));
    if (!f.open(rt::openmode::Shared))
        return false;
    r.STRUKTUURNO = number;
    r.TAALNO = 2;
    f.setMemo(definition);
    return f.add();
}

int build(const Options &o)
{
    zrv01::LanguageSource source;
    for (const auto &[key, file] : o.sources) {
        QString error;
        if (!source.readFile(key, file, &error)) {
            err() << "orvalang: " << error << Qt::endl;
            return 2;
        }
    }
    for (const QString &dir : o.code)
        for (const QString &file : codeFilesUnder(dir)) {
            QString error;
            if (!source.readCode(file, &error)) {
                err() << "orvalang: " << error << Qt::endl;
                return 2;
            }
        }
    QTemporaryDir work;
    const QString base = work.path() + QStringLiteral("/ZRVlan.vrx\\!");
    if (!zrv01::languagesetup::writeTables(base)) {
        err() << "orvalang: cannot write the language tables" << Qt::endl;
        return 2;
    }
    QStringList problems = source.conflicts();
    zrv01::ServiceMessages::setHandler([&](const QString &title, const QString &text) {
        problems << QStringLiteral("%1: %2").arg(title, text);
    });
    PROTAALCLASS engine;
    engine.INIT(QStringLiteral("ZRV"), work.path(), PROTAALCLASS::ModeSaveTexts, 1, 0, 0);
    int structures = 0;
    for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
        if (!e.factory && !e.singleText.isEmpty()) {
            // A single text: recorded as the program records it, then its Afrikaans beside it.
            (void)engine.VERTAALSTRING(e.libraryKey, e.procedureName, e.structureName, e.singleText, 0);
            zrv01::FieldEntry text;
            text.TIPE = int(rt::ControlType::String);   // the type a single text is recorded with
            text.TEKS = e.singleText;
            const QList<zrv01::FieldEntry> af =
                source.translate(e.libraryKey, e.procedureName, e.structureName, {text}, &problems);
            const qint32 number = structureNumber(base, e);
            if (af.size() != 1 || number == 0
                || !storeAfrikaans(base, number, zrv01::PackedDefinition::packText(af.first().TEKS)))
                problems << QStringLiteral("%1 %2 %3: the Afrikaans text cannot be stored")
                                .arg(e.libraryKey, e.procedureName, e.structureName);
            continue;
        }
        if (!e.factory)
            continue;
        std::unique_ptr<zrv01::OpenedStructure> opened = e.factory();
        if (!opened || !opened->open()) {
            problems << QStringLiteral("%1 %2 %3: cannot be opened").arg(e.libraryKey, e.procedureName, e.structureName);
            continue;
        }
        zrv01::TranslationTarget &target = opened->target();
        const int last = target.lastField();
        engine.VERTAALSTRUKTUUR(target, e.libraryKey, e.procedureName, e.structureName, last, 0);
        const QList<zrv01::FieldEntry> captured = zrv01::structuretext::capture(target, last);
        const std::optional<QByteArray> packed = zrv01::PackedDefinition::pack(
            source.translate(e.libraryKey, e.procedureName, e.structureName, captured, &problems));
        const qint32 number = structureNumber(base, e);
        if (!packed || number == 0 || !storeAfrikaans(base, number, *packed))
            problems << QStringLiteral("%1 %2 %3: the Afrikaans definition cannot be stored")
                            .arg(e.libraryKey, e.procedureName, e.structureName);
        ++structures;
    }
    engine.KILL();
    for (const QString &p : std::as_const(problems))
        err() << (o.check ? "error: " : "warning: ") << p << Qt::endl;
    if (o.check)
        return problems.isEmpty() ? 0 : 1;

    // Replace the output in one step so a failed build never leaves half a file behind.
    const QString built = work.path() + QStringLiteral("/ZRVlan.vrx");
    const QString partial = o.out + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(built, partial) || (QFile::exists(o.out) && !QFile::remove(o.out)) || !QFile::rename(partial, o.out)) {
        err() << "orvalang: cannot write " << o.out << Qt::endl;
        return 2;
    }
    err() << "orvalang: " << structures << " structures into " << o.out << Qt::endl;
    return 0;
}

int verify(const Options &o)
{
    QTemporaryDir work;
    if (!QFile::copy(o.verify, work.filePath(QStringLiteral("ZRVlan.vrx")))) {
        err() << "orvalang: cannot read " << o.verify << Qt::endl;
        return 2;
    }
    QStringList problems;
    zrv01::ServiceMessages::setHandler([&](const QString &title, const QString &text) {
        problems << QStringLiteral("%1: %2").arg(title, text);
    });
    PROTAALCLASS engine;
    engine.INIT(QStringLiteral("ZRV"), work.path(), PROTAALCLASS::ModeTranslate, 2, 1, 1);
    if (engine.GETTAALNO() != 2)
        problems << QStringLiteral("the language file has no Afrikaans");
    for (const zrv01::StructureEntry &e : zrv01::StructureRegistry::entries()) {
        if (!e.factory)
            continue;
        std::unique_ptr<zrv01::OpenedStructure> opened = e.factory();
        if (!opened || !opened->open())
            continue;
        const qsizetype before = problems.size();
        if (o.keys)
            for (const QString &clash : accessKeyClashes())
                problems << QStringLiteral("English: ") + clash;
        engine.VERTAALSTRUKTUUR(opened->target(), e.libraryKey, e.procedureName, e.structureName,
                                opened->target().lastField(), 0);
        if (o.keys)
            for (const QString &clash : accessKeyClashes())
                problems << QStringLiteral("Afrikaans: ") + clash;
        for (qsizetype i = before; i < problems.size(); ++i)
            problems[i] = QStringLiteral("%1 %2 %3: %4").arg(e.libraryKey, e.procedureName, e.structureName, problems[i]);
    }
    engine.KILL();
    for (const QString &p : std::as_const(problems))
        err() << "error: " << p << Qt::endl;
    return problems.isEmpty() ? 0 : 1;
}

bool split(const QString &arg, std::pair<QString, QString> *into)
{
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *into = {arg.left(eq), arg.mid(eq + 1)};
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        std::pair<QString, QString> kv;
        if (a == QStringLiteral("--check")) {
            o.check = true;
        } else if (a == QStringLiteral("--out") && i + 1 < args.size()) {
            o.out = args[++i];
        } else if (a == QStringLiteral("--verify") && i + 1 < args.size()) {
            o.verify = args[++i];
        } else if (a == QStringLiteral("--keys")) {
            o.keys = true;
        } else if (a == QStringLiteral("--lib") && i + 1 < args.size() && split(args[++i], &kv)) {
            o.libraries << kv;
        } else if (a == QStringLiteral("--source") && i + 1 < args.size() && split(args[++i], &kv)) {
            o.sources << kv;
        } else if (a == QStringLiteral("--code") && i + 1 < args.size()) {
            o.code << args[++i];
        } else {
            err() << "usage: orvalang --out FILE [--check] [--lib KEY=LIBRARY]... [--source KEY=FILE]... [--code DIR]...\n"
                     "       orvalang --verify FILE [--keys] [--lib KEY=LIBRARY]..."
                  << Qt::endl;
            return 2;
        }
    }
    if (o.out.isEmpty() == o.verify.isEmpty() && !o.check) {
        err() << "orvalang: give --out, --check or --verify" << Qt::endl;
        return 2;
    }
    if (!loadLibraries(o))
        return 2;
    return o.verify.isEmpty() ? build(o) : verify(o);
}
