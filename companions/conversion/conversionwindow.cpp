// The conversion program's run; see conversionwindow.h. It speaks the main program's language:
// its own texts are built in both, and the system's reasons come from the program's language file
// as the main program's do.
#include "companions/conversion/conversionwindow.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "base/services/languagesetup.h"
#include "base/services/protaalclass.h"
#include "base/services/windowplacement.h"
#include "companions/conversion/conversion.h"
#include "runtime/core/filenames.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/security/loginsecurity.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace orvaconv {

namespace {

// The C library tells its reasons in English only: in Afrikaans they come from the language file
// of the main program's directory (the one it runs in, which this program finds as it does),
// handed over as the file opens. Without that file they stay in English.
void takeSystemReasons()
{
    if (!rt::inAfrikaans())
        return;
    const QString dir = rt::LoginSecurity::programDirectory();
    if (!QFileInfo::exists(rt::findFileNoCase(QDir(dir).filePath(zrv01::languagesetup::shippedFileName()))))
        return;
    PROTAALCLASS engine;
    if (!engine.INIT(QStringLiteral("ZRV"), dir, PROTAALCLASS::ModeTranslate, 2, 0, 0).isEmpty())
        engine.KILL();
}

} // namespace

int runConversion(bool interactive)
{
    // The language the main program passes on, for what this run builds in both languages.
    if (qEnvironmentVariableIntValue("ORVA_LANGUAGE") == 2)
        rt::languageNumber() = 2;
    takeSystemReasons();
    const QString caption = rt::inLanguage("Orva File Integrity Checker", "Orva Lêerintegriteitkontroleerder");
    rt::Window w(QStringLiteral("Window"), caption, QSize(240, 44));
    w.setProcedureName(QStringLiteral("Main"));
    const int text = w.add({.type = rt::ControlType::String,
                            .text = rt::inLanguage("Checking the data set's files ...", "Die datastel se lêers word nagegaan ..."),
                            .at = QRect(6, 6, 228, 10)});
    const int bar = w.add({.type = rt::ControlType::Progress, .at = QRect(6, 22, 228, 12)});
    auto report = [&](const QString &message) {
        std::fprintf(stderr, "orvaconv: %s\n", qPrintable(message));
        if (interactive)
            rt::message(message, caption, rt::MessageIcon::Exclamation);
    };
    auto show = [&](const QString &line, int percent) {
        if (!interactive)
            return;
        w.setText(text, line);
        w.setValue(bar, percent);
        QCoreApplication::processEvents();
    };

    // Started where no data set is, it would make a new one out of nothing.
    if (!holdsDataSet(QDir::currentPath())) {
        const QString text = rt::inLanguage("The folder %1 holds no data set: nothing was converted and nothing was written.",
                                            "Die gids %1 bevat geen datastel nie: niks is omgeskakel en niks is geskryf nie.")
                                 .arg(rt::messageLiteral(QDir::toNativeSeparators(QDir::currentPath())));
        std::fprintf(stderr, "orvaconv: %s\n", qPrintable(text));
        if (interactive)
            rt::message(text, caption, rt::MessageIcon::Exclamation);
        return 2;
    }
    // A set whose settings file cannot be read is of no known version: taken for the first, its
    // data would be "repaired" as an old version's.
    const ConversionSettings settings = readSettings(QDir::currentPath());
    if (!settings.unreadable.isEmpty()) {
        report(rt::inLanguage("The data set's settings file %1 cannot be read (%2): the version of its data is not known, "
                              "so nothing was converted and nothing was written.",
                              "Die datastel se instellingslêer %1 kan nie gelees word nie (%2): die weergawe van sy data "
                              "is nie bekend nie, dus is niks omgeskakel en niks geskryf nie.")
                   .arg(rt::messageLiteral(QDir::toNativeSeparators(rt::IniFile(QStringLiteral("Bramb.Ini")).path())),
                        rt::messageLiteral(settings.unreadable)));
        return 5;
    }
    if (interactive) {
        if (!w.init())
            return 1;
        zrv01::WindowPlacement::setSettingsFile(QStringLiteral("orvaconv.INI"));
        zrv01::WindowPlacement::restore(w, QStringLiteral("Main"));
    }
    QString error;
    if (!convertFiles(settings, &error, [&](int index, int count, const QString &label) {
            show(rt::inLanguage("Converting %1 ...", "%1 word omgeskakel ...").arg(label), count ? 90 * index / count : 0);
        })) {
        report(rt::inLanguage("The data set's files could not be converted; they were left as they were.|%1",
                              "Die datastel se lêers kon nie omgeskakel word nie; hulle is gelaat soos hulle was.|%1")
                   .arg(rt::messageLiteral(error)));
        return 3;
    }
    show(rt::inLanguage("Repairing data of older versions ...", "Data van ouer weergawes word herstel ..."), 90);
    if (!runRepairs(repairPlan(settings.oldVersion), &error)) {
        report(rt::messageLiteral(error));
        return 4;
    }
    show(rt::inLanguage("Done.", "Klaar."), 100);
    w.kill();
    return 0;
}

} // namespace orvaconv
