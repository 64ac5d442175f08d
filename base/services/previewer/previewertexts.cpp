// The previewer's built texts through the language file; see previewertexts.h.
#include "base/services/previewer/previewertexts.h"

#include "base/services/protaalclass.h"
#include "runtime/core/fixedstring.h"

namespace zrv01 {

// Looks up the previewer's built texts with the English wording itself as the key. previewerText
// derives the entry's name through previewerTextName, then asks PROTAALCLASS for it, handing the
// English along with the name. previewerTexts lists the wordings in English, untranslated.
QString previewerTextName(const QString &english)
{
    return QString(english).replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString previewerText(const QString &english)
{
    return rt::clipString(PROTAALCLASS().VERTAALSTRING(QStringLiteral("zrv01"), QStringLiteral("Premiere"),
                                                       previewerTextName(english), english, 0));
}

// A wording changed here must change in the same way where it is passed to previewerText, since
// the name follows from it: "1 Page (page width)" becomes "1_Page_(page_width)", with only the
// blanks replaced.
QStringList previewerTexts()
{
    return {QStringLiteral("Filename"), QStringLiteral("Password"), QStringLiteral("Copies"),
            QStringLiteral("Print One Copy"), QStringLiteral("Print Multiple Copies"), QStringLiteral("Excel"),
            QStringLiteral("Word"), QStringLiteral("PDF"), QStringLiteral("Zoom to this page"),
            QStringLiteral("Select this page"), QStringLiteral("Unselect this page"),
            QStringLiteral("Select only this page"), QStringLiteral("1 Page (page width)"),
            QStringLiteral("1 Page (full page)"), QStringLiteral("2 Pages"), QStringLiteral("3 Pages"),
            QStringLiteral("4 Pages"), QStringLiteral("6 Pages"), QStringLiteral("Creating File"),
            QStringLiteral("File Created"), QStringLiteral("Error Creating File")};
}

} // namespace zrv01
