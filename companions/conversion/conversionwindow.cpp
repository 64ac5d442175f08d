// The conversion program's run; see conversionwindow.h. Its texts are English only, as the
// program's are.
#include "companions/conversion/conversionwindow.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "base/services/windowplacement.h"
#include "companions/conversion/conversion.h"
#include "runtime/core/inifile.h"
#include "runtime/core/language.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace orvaconv {

int runConversion(bool interactive)
{
    // The language the main program passes on, for what this run builds in both languages.
    if (qEnvironmentVariableIntValue("ORVA_LANGUAGE") == 2)
        rt::languageNumber() = 2;
    const QString caption = QStringLiteral("Orva File Integrity Checker");
    rt::Window w(QStringLiteral("Window"), caption, QSize(240, 44));
    w.setProcedureName(QStringLiteral("Main"));
    const int text = w.add({.type = rt::ControlType::String, .text = QStringLiteral("Checking the data set's files ..."),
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
            show(QStringLiteral("Converting %1 ...").arg(label), count ? 90 * index / count : 0);
        })) {
        report(QStringLiteral("The data set's files could not be converted; they were left as they were.|%1").arg(rt::messageLiteral(error)));
        return 3;
    }
    show(QStringLiteral("Repairing data of older versions ..."), 90);
    if (!runRepairs(repairPlan(settings.oldVersion), &error)) {
        report(rt::messageLiteral(error));
        return 4;
    }
    show(QStringLiteral("Done."), 100);
    w.kill();
    return 0;
}

} // namespace orvaconv
