// Output of selected pages: printing through the report renderer, PDF through the renderer and
// the PDF protection, Excel and Word through the office writers over the pages' text items.
#include "base/services/previewer/previeweroutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include "base/dictionary/dictionary.h"
#include "base/dictionary/globals.h"
#include "base/dictionary/systemfiles.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/recordfile.h"
#include "runtime/office/excelwriter.h"
#include "runtime/office/officeerror.h"
#include "runtime/office/outputfilenames.h"
#include "runtime/office/pagetextitems.h"
#include "runtime/office/pdfprotection.h"
#include "runtime/office/premierepdfoptions.h"
#include "runtime/office/wordwriter.h"
#include "runtime/report/pagerenderer.h"

namespace zrv01 {

namespace {

constexpr int MaxCopies = 1000;

bool fail(int code, const QString &sentence, const QString &file = QString())
{
    rt::ThreadContext::current().setError(code, sentence, file);
    return false;
}

// Whether the PDF file ends with its end-of-file marker, as one written whole does. A file that a
// full disk cut short ends anywhere before it, and the writing need not have reported an error.
bool pdfWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 5 || !file.seek(qMax<qint64>(0, file.size() - 64)))
        return false;
    return file.readAll().trimmed().endsWith("%%EOF");
}

bool pdfCutShort(const QString &fullName)
{
    return fail(int(rt::office::OfficeError::WriteFailed),
                rt::inLanguage("The PDF file %1 could not be written whole; the disk may be full. Nothing was written.",
                               "Die PDF-lêer %1 kon nie volledig geskryf word nie; die skyf is dalk vol. Niks is geskryf nie.")
                    .arg(fullName),
                fullName);
}

bool writePdf(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options, const QString &fullName)
{
    const std::int32_t bits = rt::office::PREMIEREPDFOPTIONS().GETPERMISSIONS(
        QString::fromLatin1(rt::office::PdfEngineBrindlemarsh), options.PDFPERMISSIONS);
    // The pages are encrypted as they are drawn, so no unprotected copy is ever written. The
    // protected file is made beside the target under a hidden name and takes the target's name
    // only once it is whole: a file the disk took only part of never stands under it. The
    // document information stays blank, as the report asks for nothing there.
    const QFileInfo target(fullName);
    const QString staged = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    if (!rt::office::writeProtectedPdf(pages, staged, options.PDFUSERPASSWORD, bits)) {
        QFile::remove(staged);
        // The user knows the file by the name asked for.
        rt::ThreadContext &thread = rt::ThreadContext::current();
        return fail(thread.errorCode(), QString(thread.errorText()).replace(staged, fullName), fullName);
    }
    if (!pdfWhole(staged)) {
        QFile::remove(staged);
        return pdfCutShort(fullName);
    }
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(fullName).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staged);
        return fail(int(rt::office::OfficeError::WriteFailed),
                    rt::inLanguage("The PDF file %1 could not be written (%2).",
                                   "Die PDF-lêer %1 kon nie geskryf word nie (%2).").arg(fullName, why), fullName);
    }
    return true;
}

bool writeOffice(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format,
                 const QString &fullName)
{
    const bool excel = format == SaveFormat::Excel;
    const QString editPassword = excel ? options.EXCELEDITPASSWORD : options.WORDEDITPASSWORD;
    if (!editPassword.isEmpty())
        return fail(previewerror::PasswordNotApplied,
                    excel ? rt::inLanguage("The workbook %1 was not written, because a password to change it cannot be applied.",
                                           "Die werkboek %1 is nie geskryf nie, want 'n wagwoord om dit te verander kan nie toegepas word nie.")
                                .arg(fullName)
                          : rt::inLanguage("The document %1 was not written, because a password to change it cannot be applied.",
                                           "Die dokument %1 is nie geskryf nie, want 'n wagwoord om dit te verander kan nie toegepas word nie.")
                                .arg(fullName),
                    fullName);
    const std::optional<rt::office::OfficeDocument> document = rt::office::pageTextItems(pages);
    if (!document)
        return false;
    const QString password = excel ? options.EXCELOPENPASSWORD : options.WORDOPENPASSWORD;
    return excel ? rt::office::writeExcelWorkbook(*document, fullName, password)
                 : rt::office::writeWordDocument(*document, fullName, password);
}

} // namespace

PRINTPREVIEWFILEQUEUE selectWantedPages(const PRINTPREVIEWFILEQUEUE &pages, const std::vector<qint32> &active)
{
    PRINTPREVIEWFILEQUEUE out;
    for (qsizetype i = 0; i < pages.count(); ++i) {
        if (size_t(i) >= active.size() || active[size_t(i)] == 1)
            out.append(pages.at(i));
    }
    return out;
}

int copiesToPrint(qint32 copies)
{
    if (copies == 0)
        return 1;
    if (copies < 1 || copies > MaxCopies) {
        fail(previewerror::CopiesOutOfRange,
             rt::inLanguage("The number of copies must be from 1 to 1000, so %1 copies were not printed.",
                            "Die aantal kopieë moet van 1 tot 1000 wees, dus is %1 kopieë nie gedruk nie.").arg(copies));
        return 0;
    }
    return copies;
}

bool printPages(const PRINTPREVIEWFILEQUEUE &pages, int copies, QPrinter &printer, const QString &jobName)
{
    if (copies < 1 || copies > MaxCopies)
        return fail(previewerror::CopiesOutOfRange,
                    rt::inLanguage("The number of copies must be from 1 to 1000, so %1 copies were not printed.",
                                   "Die aantal kopieë moet van 1 tot 1000 wees, dus is %1 kopieë nie gedruk nie.").arg(copies));
    if (pages.isEmpty())
        return fail(previewerror::NoPagesSelected, rt::inLanguage("No pages are selected, so nothing was printed.",
                                                                  "Geen bladsye is gekies nie, dus is niks gedruk nie."));
    printer.setDocName(jobName.trimmed());
    // One job holding every copy in turn, so that the copies come out as complete sets in order
    // on any printer, collating or not.
    PRINTPREVIEWFILEQUEUE job;
    for (int copy = 1; copy <= copies; ++copy) {
        for (const QString &page : pages.fileNames())
            job.append(page);
    }
    return rt::PageRenderer::print(job, printer);
}

QString formatName(SaveFormat format)
{
    switch (format) {
    case SaveFormat::Excel:
        return QStringLiteral("Excel");
    case SaveFormat::Word:
        return QStringLiteral("Word");
    case SaveFormat::Pdf:
        break;
    }
    return QStringLiteral("PDF");
}

QString formatExtension(SaveFormat format)
{
    switch (format) {
    case SaveFormat::Excel:
        return QStringLiteral(".xlsx");
    case SaveFormat::Word:
        return QStringLiteral(".docx");
    case SaveFormat::Pdf:
        break;
    }
    return QStringLiteral(".pdf");
}

QString formatFilter(SaveFormat format)
{
    return QLatin1Char('*') + formatExtension(format);
}

SaveFormat formatOfName(const QString &name, SaveFormat chosen, const std::vector<SaveFormat> &offered)
{
    for (SaveFormat format : offered)
        if (name.endsWith(formatExtension(format), Qt::CaseInsensitive))
            return format;
    return chosen;
}

QString nameInFormat(const QString &name, SaveFormat format)
{
    const QString extension = formatExtension(format);
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

QString &formatFileName(PREMIEREPREVIEWEROPTIONS &options, SaveFormat format)
{
    return const_cast<QString &>(formatFileName(std::as_const(options), format));
}

const QString &formatFileName(const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format)
{
    switch (format) {
    case SaveFormat::Excel:
        return options.EXCELFILENAME;
    case SaveFormat::Word:
        return options.WORDFILENAME;
    case SaveFormat::Pdf:
        break;
    }
    return options.PDFFILENAME;
}

QString &formatPassword(PREMIEREPREVIEWEROPTIONS &options, SaveFormat format)
{
    switch (format) {
    case SaveFormat::Excel:
        return options.EXCELOPENPASSWORD;
    case SaveFormat::Word:
        return options.WORDOPENPASSWORD;
    case SaveFormat::Pdf:
        break;
    }
    return options.PDFUSERPASSWORD;
}

QString writerFullName(const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format)
{
    // A file is always of the format its name says: a name ending in another extension gets the
    // format's own after it.
    return rt::office::writerFileName(nameInFormat(formatFileName(options, format).trimmed(), format),
                                      formatExtension(format));
}

OutputTarget outputTarget(const QString &fullName)
{
    // The program directory, the chosen set's and every data set's directory hold the files
    // that the program owns.
    QStringList own = {GLO_PROGRAMDIR(), GLO_DATADIR()};
    QzS90Record set{};
    rt::RecordFile sets(fileDecl(FileId::QzS90), &set);
    if (sets.open(rt::openmode::ReadOnly | rt::openmode::DenyNone)) {
        sets.set(S90_DATASETNUMBERKEY);
        while (sets.next())
            own << rt::fromStringField(set.DataSetDirectory, int(sizeof set.DataSetDirectory));
        sets.close();
    }
    if (rt::office::isProgramFile(fullName, own))
        return OutputTarget::ProgramFile;
    return QFileInfo::exists(fullName) ? OutputTarget::Replaces : OutputTarget::NewFile;
}

bool writePagesFile(const PRINTPREVIEWFILEQUEUE &pages, const PREMIEREPREVIEWEROPTIONS &options, SaveFormat format,
                    const QString &fullName)
{
    if (pages.isEmpty())
        return fail(previewerror::NoPagesSelected, rt::inLanguage("No pages are selected, so no file was written.",
                                                                  "Geen bladsye is gekies nie, dus is geen lêer geskryf nie."), fullName);
    if (format == SaveFormat::Pdf)
        return writePdf(pages, options, fullName);
    return writeOffice(pages, options, format, fullName);
}

} // namespace zrv01
