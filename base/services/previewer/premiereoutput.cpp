// The previewer object's output buttons and hidden mode: what goes out, under which name and
// password, and how the letters of DESTINATION chain one action after the other.
#include "base/services/previewer/premiere.h"

#include <QPrinter>

#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/office/outputfilenames.h"
#include "runtime/report/reportstructure.h"

namespace zrv01 {

namespace {

// The refusal message in TAKEPRINTADVANCEDBUTTON spells out 1000 as fixed text in both languages,
// so a new limit must be changed there too.
constexpr int MaxCopies = 1000;

} // namespace

// Prints with whatever PREVIEWPARMS.COPIES holds. RETURNVALUE is set before afterAction, because
// that call may close the window.
void PREMIERE::TAKEPRINTBUTTON()
{
    RETURNVALUE = PRINTREPORTTOPAPER(SELECTWANTEDPAGES(), PREVIEWPARMS.COPIES);
    afterAction(true);
}

qint32 PREMIERE::PRINTREPORTTOPAPER(const PRINTPREVIEWFILEQUEUE &pages, qint32 copies)
{
    // Cleared first, so that an error text shown below comes from this print and not from an
    // earlier action.
    rt::ThreadContext::current().clearError();
    const int count = copiesToPrint(copies);
    if (count == 0) {
        SHOWERROR(rt::ThreadContext::current().errorText());
        return 0;
    }
    QPrinter &p = printer();
    // A blank name leaves the printer object set as it was.
    if (!PREVIEWPARMS.PRINTER.trimmed().isEmpty())
        p.setPrinterName(PREVIEWPARMS.PRINTER.trimmed());
    const QString job = REPORTHANDLE ? REPORTHANDLE->name() : PREVIEWPARMS.REPORTNAME;
    if (!printPages(pages, count, p, job))
        SHOWERROR(rt::ThreadContext::current().errorText());
    return 0;
}

void PREMIERE::TAKEPRINTADVANCEDBUTTON()
{
    const int choice = POPUP(TRANSLATE(QStringLiteral("Print One Copy")) + QLatin1Char('|')
                             + TRANSLATE(QStringLiteral("Print Multiple Copies")));
    if (choice == 1) {
        PREVIEWPARMS.COPIES = 1;
        TAKEPRINTBUTTON();
    } else if (choice == 2) {
        QString answer = QString::number(PREVIEWPARMS.COPIES);
        if (!GETDATA(TRANSLATE(QStringLiteral("Copies")), answer, QString()))
            return;
        bool ok = false;
        const int copies = answer.trimmed().toInt(&ok);
        // Blank text and letters give ok = false, so "", "abc", "0" and "1001" all end here before
        // COPIES is touched; "1" and "1000" pass.
        if (!ok || copies < 1 || copies > MaxCopies) {
            SHOWERROR(rt::inLanguage("The number of copies must be from 1 to 1000, so %1 copies were not printed.",
                                     "Die aantal kopieë moet van 1 tot 1000 wees, dus is %1 kopieë nie gedruk nie.")
                          .arg(answer.trimmed()));
            return;
        }
        PREVIEWPARMS.COPIES = copies;
        TAKEPRINTBUTTON();
    }
}

// Excel and Word each need the office engine and their own permission; PDF needs only its engine.
// The order matters: CHOOSEFORMAT builds its menu from this list and uses the choice as an index
// into it.
std::vector<SaveFormat> PREMIERE::offeredFormats() const
{
    std::vector<SaveFormat> formats;
    const bool office = !OFFICEENGINE.trimmed().isEmpty();
    if (office && ALLOWEXCEL == 1)
        formats.push_back(SaveFormat::Excel);
    if (office && ALLOWWORD == 1)
        formats.push_back(SaveFormat::Word);
    if (!PDFENGINE.trimmed().isEmpty())
        formats.push_back(SaveFormat::Pdf);
    return formats;
}

int PREMIERE::CHOOSEFORMAT()
{
    const std::vector<SaveFormat> formats = offeredFormats();
    if (formats.empty())
        return 0;
    QStringList items;
    for (SaveFormat format : formats)
        items << TRANSLATE(formatName(format));
    const int choice = POPUP(items.join(QLatin1Char('|')));
    if (choice < 1 || choice > int(formats.size()))
        return 0;
    // The menu counts from 1 and the list from 0. With Excel not allowed the list is Word, PDF, so
    // choice 2 reads formats[1], which is PDF.
    SAVEFORMAT = formats[size_t(choice - 1)];
    return choice;
}

void PREMIERE::TAKESAVEASBUTTON()
{
    switch (SAVEFORMAT) {
    case SaveFormat::Excel:
        TAKEEXCELBUTTON();
        break;
    case SaveFormat::Word:
        TAKEWORDBUTTON();
        break;
    case SaveFormat::Pdf:
        TAKEPDFBUTTON();
        break;
    }
}

void PREMIERE::TAKESAVEASADVANCEDBUTTON()
{
    if (CHOOSEFORMAT() == 0)
        return;
    SETSAVEASICON();
    TAKESAVEASBUTTON();
}

void PREMIERE::TAKEPDFBUTTON()
{
    takeFileButton(SaveFormat::Pdf);
}

void PREMIERE::TAKEEXCELBUTTON()
{
    takeFileButton(SaveFormat::Excel);
}

void PREMIERE::TAKEWORDBUTTON()
{
    takeFileButton(SaveFormat::Word);
}

void PREMIERE::takeFileButton(SaveFormat format)
{
    SAVEFORMAT = format;
    SETSAVEASICON();
    // A file that was not written ends an automatic run there (its writer has said why): the
    // actions after it, printing among them, must not go on as if it had been written.
    if (!MAKEFILE(format) && PREVIEWPARMS.AUTOMATIC == 1)
        PREVIEWPARMS.DESTINATION.clear();
    afterAction(false);
}

// Works on copies of the name and password, so cancelling the question or giving no file part
// leaves PREVIEWPARMS unchanged. The question appears only when the window is visible, names may
// be changed and no automatic run is on. False means that no file was written, and takeFileButton
// then ends an automatic run.
bool PREMIERE::MAKEFILE(SaveFormat chosen)
{
    QString typed = formatFileName(PREVIEWPARMS, chosen);
    QString password = formatPassword(PREVIEWPARMS, chosen);
    if (PREVIEWPARMS.HIDEWINDOW == 0 && PREVIEWPARMS.PREVENTFILENAMECHANGE == 0 && PREVIEWPARMS.AUTOMATIC == 0) {
        typed = CLEANFILENAME(typed);
        if (!GETDATA(TRANSLATE(QStringLiteral("Filename")), typed, formatFilter(chosen),
                     TRANSLATE(QStringLiteral("Password")), &password))
            return false;
    }
    // The user may have changed the name in the question, and without the question this is the
    // first cleaning.
    typed = CLEANFILENAME(typed);
    if (!rt::office::hasFilePart(typed)) {
        SHOWERROR(rt::inLanguage("No file name was given, so no file was written.",
                                 "Geen lêernaam is gegee nie, dus is geen lêer geskryf nie."));
        return false;
    }
    // A file is of the format its name says: "x.pdf" typed under Excel is written as a PDF (and
    // Save As writes PDF from now on), "x" or "x.txt" gets the chosen format's extension. The name
    // and password typed go with the format written; the other formats' stay as they were.
    const SaveFormat format = formatOfName(typed, chosen, offeredFormats());
    if (format != SAVEFORMAT) {
        SAVEFORMAT = format;
        SETSAVEASICON();
    }
    // A reference into PREVIEWPARMS: both assignments to it below change the record itself.
    QString &name = formatFileName(PREVIEWPARMS, format);
    name = nameInFormat(typed, format);
    formatPassword(PREVIEWPARMS, format) = password;
    // The name written is proposed next time; a writer that wrote nothing leaves the name as typed.
    const QString written = CREATEFROMQUEUE(format, SELECTWANTEDPAGES());
    if (written.isEmpty())
        return false;
    name = written;
    return true;
}

// A hidden run is made automatic and prints when no action was given. A visible window keeps the
// caller's AUTOMATIC, so it too can work through DESTINATION.
void PREMIERE::AUTOSTART()
{
    if (PREVIEWPARMS.HIDEWINDOW == 1) {
        HIDEWINDOW(true);
        PREVIEWPARMS.AUTOMATIC = 1;
        if (PREVIEWPARMS.DESTINATION.trimmed().isEmpty())
            PREVIEWPARMS.DESTINATION = QStringLiteral("P");
    } else {
        HIDEWINDOW(false);
    }
    NEXTAUTO();
}

// Carries out one letter of DESTINATION per call; afterAction calls it again when that action is
// done. With a hidden window and "FP", the first call presses the PDF control and leaves "P", the
// second prints, and the third finds nothing, switches AUTOMATIC off and returns 0, upon which
// afterAction closes the window. Small letters count as capitals, and D is treated as W.
int PREMIERE::NEXTAUTO()
{
    QString destination = PREVIEWPARMS.DESTINATION.trimmed();
    if (destination.isEmpty())
        PREVIEWPARMS.AUTOMATIC = 0;
    else if (destination.at(0).toUpper() == QLatin1Char('D'))
        destination[0] = QLatin1Char('W');
    // This also guards the at(0) below: an empty text has just set AUTOMATIC to 0, so it never
    // gets that far.
    if (PREVIEWPARMS.AUTOMATIC == 0)
        return 0;

    const QChar letter = destination.at(0).toUpper();
    // The letter is taken off before its button is pressed; otherwise the next call would carry
    // out the same action again.
    PREVIEWPARMS.DESTINATION = destination.mid(1);
    const bool cloud = !CLOUDDRIVEENGINE.trimmed().isEmpty() && CONTROLS.upload;
    const bool mail = !EMAILENGINE.trimmed().isEmpty() && CONTROLS.email;
    const bool office = !OFFICEENGINE.trimmed().isEmpty();
    const bool pdf = !PDFENGINE.trimmed().isEmpty();
    int press = 0;
    // Sets the format along with the button, since one Save As button serves all three formats and
    // TAKESAVEASBUTTON goes by SAVEFORMAT.
    const auto pressWith = [&](int control, SaveFormat format) {
        SAVEFORMAT = format;
        press = control;
    };
    switch (letter.unicode()) {
    case 'G':
    case 'O':
    case 'B':
        if (cloud) {
            CLOUDDRIVE = letter == QLatin1Char('G') ? 2 : letter == QLatin1Char('O') ? 3 : 1;
            press = CONTROLS.upload;
        }
        break;
    case 'E':
        if (mail && pdf)
            pressWith(CONTROLS.email, SaveFormat::Pdf);
        break;
    case 'L':
    case 'R':
        if (mail && office)
            pressWith(CONTROLS.email, letter == QLatin1Char('L') ? SaveFormat::Excel : SaveFormat::Word);
        break;
    case 'X':
    case 'W': {
        const SaveFormat format = letter == QLatin1Char('X') ? SaveFormat::Excel : SaveFormat::Word;
        // A window with a Save As button uses that one; otherwise the format's own button is
        // pressed. A control number of 0 leaves press at 0, as if the letter could not be carried
        // out.
        if (office && CONTROLS.saveAs)
            pressWith(CONTROLS.saveAs, format);
        else if (office)
            press = format == SaveFormat::Excel ? CONTROLS.excel : CONTROLS.word;
        break;
    }
    case 'F':
        if (pdf && CONTROLS.saveAs)
            pressWith(CONTROLS.saveAs, SaveFormat::Pdf);
        else if (pdf)
            press = CONTROLS.pdf;
        break;
    case 'P':
        press = CONTROLS.print;
        break;
    default:
        break;
    }
    if (press) {
        PRESSBUTTON(press);
    } else if (PREVIEWPARMS.HIDEWINDOW == 1) {
        // A letter that nothing carries out would leave a hidden window open for good.
        PREVIEWPARMS.AUTOMATIC = 0;
        RETURNVALUE = 0;
        CLOSEWINDOW();
    }
    return 1;
}

// Goes on with the next letter and closes a hidden window when none is left. The test differs by
// action: after printing any HIDEWINDOW other than 0 closes, after a file only 1 does.
void PREMIERE::afterAction(bool printing)
{
    // Read before NEXTAUTO, so the decision rests on the mode in which the action ran.
    const bool hidden = printing ? PREVIEWPARMS.HIDEWINDOW != 0 : PREVIEWPARMS.HIDEWINDOW == 1;
    if (NEXTAUTO() == 0 && hidden) {
        if (CONTROLS.close)
            PRESSBUTTON(CONTROLS.close);
        else
            CLOSEWINDOW();
    }
}

} // namespace zrv01
