// The options record's defaults for a report and its fixed text widths.
#include "base/services/previewer/premierepreviewoptions.h"

// Starts from an empty record, so fields not set here keep their defaults. With report name
// "Sales" and no stem the files become "Sales.pdf", "Sales.xlsx" and "Sales.docx". REPORT is only
// a pointer, so the report must live as long as the record uses it.
PREMIEREPREVIEWEROPTIONS PREMIEREPREVIEWEROPTIONS::forReport(const QString &reportName,
                                                             const rt::ReportStructure *report,
                                                             const QString &fileStem)
{
    PREMIEREPREVIEWEROPTIONS o;
    o.REPORT = report;
    o.REPORTNAME = reportName;
    const QString stem = fileStem.isEmpty() ? reportName : fileStem;
    o.PDFFILENAME = stem + QStringLiteral(".pdf");
    o.EXCELFILENAME = stem + QStringLiteral(".xlsx");
    o.WORDFILENAME = stem + QStringLiteral(".docx");
    o.PREVENTFILENAMECHANGE = 0;
    o.HIDEWINDOW = 0;
    o.OPENDOCUMENT = 0;
    o.PDFPERMISSIONS = 2;   // printing allowed, nothing else
    o.clipToWidths();
    return o;
}

// Shorter texts stay as they are, so calling this again changes nothing.
void PREMIEREPREVIEWEROPTIONS::clipToWidths()
{
    const auto clip = [](QString &s, qsizetype width) { s.truncate(width); };
    // The list holds addresses, so the fields themselves are cut and not copies.
    for (QString *s : {&REPORTNAME, &REPORTDESCRIPTION, &EMAILTEMPLATE, &EMAILTEMPLATEHTML, &PDFFILENAME,
                       &EXCELFILENAME, &WORDFILENAME, &CLOUDFILENAME, &DROPBOXFOLDER, &GOOGLEDRIVEFOLDER,
                       &ONEDRIVEFOLDER, &RECIPIENTNAME, &EMAILSUBJECT, &PRINTER, &PDFUSERPASSWORD,
                       &PDFOWNERPASSWORD, &EXCELOPENPASSWORD, &EXCELEDITPASSWORD, &WORDOPENPASSWORD,
                       &WORDEDITPASSWORD, &EMAILSIGNATURE, &EMAILSYNOPSIS})
        clip(*s, 255);
    clip(EMAILTO, 4096);
    // Each letter is one action, so ten actions at most remain.
    clip(DESTINATION, 10);
    clip(ATTACHMENTLIST, 1024);
}
