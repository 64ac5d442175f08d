// What a report hands to the previewer: its page queue and the options record with its 38
// fields in their fixed order. Texts are held without their padding; the widths in the comments
// are those of the stored record and cut a text that is set longer (see clipToWidths).
#pragma once

#include <QString>

#include "runtime/report/pagequeue.h"
#include "zrv01_export.h"

namespace rt {
class ReportStructure;
}

// The report's page files, one full path per page in page order. The report owns the queue and
// the files; the previewer only reads them.
using PRINTPREVIEWFILEQUEUE = rt::PageQueue;

struct ORVA_ZRV01_EXPORT PREMIEREPREVIEWEROPTIONS
{
    QString REPORTNAME;               //  1 STRING(255) the report procedure's name
    QString REPORTDESCRIPTION;        //  2 STRING(255) e-mail placeholder (inactive)
    QString EMAILTO;                  //  3 STRING(4096) e-mail recipients (inactive)
    QString EMAILTEMPLATE;            //  4 STRING(255) e-mail body (inactive)
    QString EMAILTEMPLATEHTML;        //  5 STRING(255) e-mail HTML body (inactive)
    const QString *EMAILTEXT = nullptr;      //  6 text object, may be null (inactive)
    const QString *EMAILTEXTHTML = nullptr;  //  7 text object, may be null (inactive)
    QString PDFFILENAME;              //  8 STRING(255) the PDF to write; no folder: the default one
    QString EXCELFILENAME;            //  9 STRING(255) the workbook to write
    QString WORDFILENAME;             // 10 STRING(255) the document to write
    QString CLOUDFILENAME;            // 11 STRING(255) not read
    QString DROPBOXFOLDER;            // 12 STRING(255) upload folder (inactive)
    QString GOOGLEDRIVEFOLDER;        // 13 STRING(255) upload folder (inactive)
    QString ONEDRIVEFOLDER;           // 14 STRING(255) upload folder (inactive)
    qint32 HIDEWINDOW = 0;            // 15 1: run hidden, carry out DESTINATION, close
    qint32 AUTOMATIC = 0;             // 16 1: never ask for names or passwords
    qint32 OPENDOCUMENT = 0;          // 17 1: open a written file with the desktop's program
    QString DESTINATION;              // 18 STRING(10) hidden mode's actions, one letter each
    qint32 ALLOWPAGESELECTIONS = 0;   // 19 not read
    QString RECIPIENTNAME;            // 20 STRING(255) e-mail placeholder (inactive)
    QString ATTACHMENTLIST;           // 21 STRING(1024) e-mail attachments (inactive)
    qint32 RETURNIFEMAILWASSENT = 0;  // 22 not read
    qint32 COPIES = 0;                // 23 copies to print, 1..1000
    qint32 PREVENTEMAILCHANGE = 0;    // 24 e-mail (inactive)
    qint32 PREVENTFILENAMECHANGE = 0; // 25 1: saving asks for no name and password
    QString EMAILSUBJECT;             // 26 STRING(255) e-mail subject (inactive)
    QString PRINTER;                  // 27 STRING(255) printer name; blank: the current printer
    const rt::ReportStructure *REPORT = nullptr;  // 28 the report whose pages these are
    qint32 PDFPERMISSIONS = 0;        // 29 sum of 2 print, 4 modify, 8 copy, 16 annotate
    QString PDFUSERPASSWORD;          // 30 STRING(255) opening password of the PDF; blank: none
    QString PDFOWNERPASSWORD;         // 31 STRING(255) not read: the owner password is random
    QString EXCELOPENPASSWORD;        // 32 STRING(255) opening password of the workbook
    QString EXCELEDITPASSWORD;        // 33 STRING(255) see the previewer's notes on edit passwords
    QString WORDOPENPASSWORD;         // 34 STRING(255) opening password of the document
    QString WORDEDITPASSWORD;         // 35 STRING(255) see the previewer's notes on edit passwords
    QString EMAILSIGNATURE;           // 36 STRING(255) e-mail placeholder (inactive)
    QString EMAILSYNOPSIS;            // 37 STRING(255) e-mail placeholder (inactive)
    void *USERDATA = nullptr;         // 38 the caller's own; not read

    // The options every report's preview step sets: everything cleared, then the report, its
    // name, the three file names after `fileStem` (empty: after its name), and printing as the
    // only PDF permission.
    static PREMIEREPREVIEWEROPTIONS forReport(const QString &reportName, const rt::ReportStructure *report,
                                              const QString &fileStem = QString());

    // Cuts every text to its stored width, as assigning to the record's fixed fields does.
    void clipToWidths();
};
