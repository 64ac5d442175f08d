// The writers' progress window: it opens, starts writing through a posted press of its hidden
// Start button (so the window is up first), then shows the outcome.
#include "base/services/previewer/premierewriters.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include "base/dictionary/globals.h"
#include "base/services/previewer/openinfront.h"
#include "base/services/previewer/previeweroutput.h"
#include "base/services/previewer/previewertexts.h"
#include "base/services/windowplacement.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/outputfilenames.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv01 {

namespace {

QString text(const char *sentence)
{
    return QCoreApplication::translate("PremiereWriters", sentence);
}

struct WriterKind
{
    const char *procedure;   // names the window to translation and its settings section
    const char *caption;
    const char *afrikaansCaption;   // for the messages shown before the window opens
};

WriterKind kindOf(SaveFormat format)
{
    switch (format) {
    case SaveFormat::Excel:
        return {"PremiereCreateExcelFromQueue", "Save As Excel File", "Stoor as Excel-lêer"};
    case SaveFormat::Word:
        return {"PremiereCreateWordFromQueue", "Save As Word File", "Stoor as Word-lêer"};
    case SaveFormat::Pdf:
        break;
    }
    return {"PremiereCreatePDFFromQueue", "Save As PDF File", "Stoor as PDF-lêer"};
}

// The name the file is written under, or empty when nothing may be written. The program's own
// files are never replaced, and another existing file only when the user agrees; a run that asks
// nothing (automatic or hidden) writes beside it under a new name instead.
QString settledName(const QString &fullName, const PREMIEREPREVIEWEROPTIONS &options, const QString &caption)
{
    const OutputTarget target = outputTarget(fullName);
    if (target == OutputTarget::NewFile)
        return fullName;
    if (options.AUTOMATIC == 1 || options.HIDEWINDOW == 1)
        return rt::office::uniqueFileNameBeside(fullName);
    if (target == OutputTarget::ProgramFile) {
        rt::message(rt::inLanguage("The file %1 belongs to the program or a data set and cannot be replaced. "
                                   "Please choose another name.",
                                   "Die lêer %1 behoort aan die program of 'n datastel en kan nie vervang word nie. "
                                   "Kies asseblief 'n ander naam.")
                        .arg(rt::messageLiteral(fullName)),
                    caption, rt::MessageIcon::Exclamation);
        return QString();
    }
    const int answer = rt::message(rt::inLanguage("The file %1 already exists. Do you want to replace it?",
                                                  "Die lêer %1 bestaan reeds. Wil u dit vervang?")
                                       .arg(rt::messageLiteral(fullName)),
                                   caption, rt::MessageIcon::Question, rt::inLanguage("&Yes|&No", "&Ja|&Nee"), 2);
    return answer == 1 ? fullName : QString();
}

QString writeWithWindow(SaveFormat format, const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options)
{
    using namespace writerwindow;
    const WriterKind kind = kindOf(format);
    const QString fullName = settledName(writerFullName(options, format), options,
                                         rt::inLanguage(text(kind.caption), QString::fromUtf8(kind.afrikaansCaption)));
    if (fullName.isEmpty())
        return QString();
    const std::unique_ptr<rt::Window> owned = writerWindow(format);
    rt::Window &window = *owned;
    if (!openInFront(window))
        return QString();
    WindowPlacement::keep(window, window.procedureName());
    window.setText(State, previewerText(QStringLiteral("Creating File")));
    window.setText(Answer, fullName);
    window.setEnabled(Answer, false);
    window.post(rt::Event::Accepted, StartButton);

    bool written = false;
    const auto finish = [&] { window.close(rt::response::Completed); };
    window.on(rt::Event::Accepted, StartButton, [&] {
        QString why;
        {
            rt::BusyCursor busy;
            rt::ThreadContext::current().clearError();
            written = writePagesFile(pages, options, format, fullName);
            why = rt::ThreadContext::current().errorText();
        }
        if (written) {
            window.setText(State, previewerText(QStringLiteral("File Created")));
            window.setEnabled(Answer, true);
        } else {
            window.setText(State, previewerText(QStringLiteral("Error Creating File")));
            window.setText(Answer, why);
        }
        window.select(OkButton);   // Enter or Space closes it, as a click does
        const bool closesItself = options.OPENDOCUMENT == 1 || options.AUTOMATIC == 1;
        // A file not written is said in so many words: in the window that stays open to be read,
        // or in a message when the window closes itself.
        // A reason wider than the window's line (a long path) is said in a message as well, where
        // it wraps and shows whole.
        const auto *line = qobject_cast<const QLabel *>(window.controlWidget(Answer));
        const bool cut = line && line->fontMetrics().horizontalAdvance(why) > line->width();
        if (!written && (closesItself || cut))
            rt::message(rt::messageLiteral(why), window.caption(), rt::MessageIcon::Exclamation);
        if (written && options.OPENDOCUMENT == 1)
            (void)PREMIERERUN().RUN(fullName);
        if (closesItself)
            finish();
    });
    window.on(rt::Event::Accepted, OkButton, finish);
    window.ask();
    return written ? fullName : QString();
}

} // namespace

std::unique_ptr<rt::Window> writerWindow(SaveFormat format)
{
    using namespace writerwindow;
    const WriterKind kind = kindOf(format);
    auto window = std::make_unique<rt::Window>(QStringLiteral("Window"), text(kind.caption), QSize(321, 50));
    window->setProcedureName(QString::fromLatin1(kind.procedure));
    window->setDialog(true);
    window->add({rt::ControlType::String, QStringLiteral("?STATE"), {}, {}, {}, {}, {}, {}, 0, QRect(4, 4, 313, 10)});
    window->add({rt::ControlType::String, QStringLiteral("?ANSWER"), {}, {}, {}, {}, {}, {}, 0, QRect(4, 16, 313, 10)});
    rt::ControlDecl start{rt::ControlType::Button, QStringLiteral("?STARTBUTTON"), text("Start"), {}, {}, {}, {}, {}, 0,
                          QRect(4, 30, 52, 16)};
    start.hidden = true;
    window->add(start);
    // Enter closes the window once it has said how the writing went.
    rt::ControlDecl close{rt::ControlType::Button, QStringLiteral("?OKBUTTON"), text("Close"), {}, {},
                          QStringLiteral("window-close"), {}, {}, 0, QRect(265, 30, 52, 16)};
    close.defaultButton = true;
    window->add(close);
    return window;
}

qint32 PREMIERERUN::RUN(const QString &document, const QString &program) const
{
    if (program.trimmed().isEmpty()) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(document)))
            return 0;
        rt::message(rt::inLanguage("The desktop could not open %1 with its program for this type of file.",
                                   "Die werkskerm kon nie %1 met sy program vir hierdie soort lêer oopmaak nie.").arg(rt::messageLiteral(document)),
                    text("Error"), rt::MessageIcon::Exclamation);
        return 1;
    }
    // The program and the document are separate arguments: no shell reads either of them.
    if (QProcess::startDetached(program.trimmed(), {document}))
        return 0;
    rt::message(rt::inLanguage("The program %1 could not be started to open %2.",
                               "Die program %1 kon nie begin word om %2 oop te maak nie.")
                    .arg(rt::messageLiteral(program.trimmed()), rt::messageLiteral(document)));
    return 1;
}

} // namespace zrv01

QString PremiereCreatePDFFromQueue(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options)
{
    return zrv01::writeWithWindow(zrv01::SaveFormat::Pdf, pages, options);
}

QString PremiereCreateExcelFromQueue(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options)
{
    return zrv01::writeWithWindow(zrv01::SaveFormat::Excel, pages, options);
}

QString PremiereCreateWordFromQueue(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options)
{
    return zrv01::writeWithWindow(zrv01::SaveFormat::Word, pages, options);
}
