// The plain-text sources of the Afrikaans translations and how they turn a captured structure's
// design texts into its Afrikaans definition. The build tool (orvalang.cpp, whose header
// comment gives the file format) and the coverage test use it; the program never does.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/services/packeddefinition.h"

namespace zrv01 {

class LanguageSource
{
public:
    // Reads a source file of library `libraryKey` ("zrv01"). False, with `error` naming the file
    // and line, when a line breaks the format; the lines read before it are kept.
    bool readFile(const QString &libraryKey, const QString &fileName, QString *error);
    bool parse(const QString &libraryKey, const QString &text, const QString &fileName, QString *error);
    // Reads the texts a C++ source file builds in code as English/Afrikaans pairs (the pair
    // helper's calls whose two arguments are string literals) and checks their Afrikaans words as
    // a translation source's (see conflicts()); other code is not read. False when the file
    // cannot be read.
    bool readCode(const QString &fileName, QString *error);
    void parseCode(const QString &code, const QString &fileName);

    // The Afrikaans entries of a structure captured in its design language: every text, message,
    // tip and column header that the control's type translates gets its Afrikaans text; one that
    // has none keeps its English text and adds a line to `problems` (as does a numbered line
    // whose English no longer matches the design text).
    // English texts given two different Afrikaans texts in one section or library ("file:line"),
    // and Afrikaans texts that call a thing by another word than the system's own: a word the
    // system never uses, or a thing named in English whose Afrikaans in any library or window is
    // not the system's one word for it. Every source and code file read into this object is
    // checked.
    const QStringList &conflicts() const { return m_conflicts; }

    QList<FieldEntry> translate(const QString &libraryKey, const QString &procedure, const QString &structure,
                                const QList<FieldEntry> &captured, QStringList *problems) const;

private:
    struct Section
    {
        QHash<QString, QString> byText;                     // English -> Afrikaans
        QHash<QString, std::pair<QString, QString>> byNumber;   // "3", "3.tip", "3.msg" -> (English, Afrikaans)
    };
    // Adds the conflicts of one English/Afrikaans pair (see conflicts()) found at `where`.
    void checkWords(const QString &english, const QString &afrikaans, const QString &where);
    QString lookUp(const QString &libraryKey, const Section *section, const QString &slot, const QString &english,
                   const QString &where, QStringList *problems) const;

    QHash<QString, Section> m_sections;   // "zrv01" (library-wide) or "zrv01|proc|structure", lower case
    QStringList m_conflicts;
};

} // namespace zrv01
