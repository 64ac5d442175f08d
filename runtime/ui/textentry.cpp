// The Windows-1252 guard of text entries (see textentry.h).
#include "runtime/core/language.h"
#include "runtime/ui/textentry.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include "runtime/core/fixedstring.h"
#include "runtime/core/picture.h"

namespace rt {

namespace {

bool storable(QStringView character)
{
    return character == u"?" || toWindows1252(character) != "?";
}

QString refusedText(const QString &characters)
{
    return inLanguage("These characters cannot be stored and were left out: %1",
                      "Hierdie karakters kan nie gestoor word nie en is weggelaat: %1")
        .arg(characters);
}

// Leaves out what the field cannot store; a validator, so typing, pasting and dropping all pass
// through it before the entry's text changes.
class Windows1252Validator final : public QValidator
{
public:
    explicit Windows1252Validator(QLineEdit *edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const QString refused = charactersOutsideWindows1252(input);
        if (refused.isEmpty())
            return Acceptable;
        QString kept;
        int keptBeforeCursor = 0;
        for (qsizetype i = 0; i < input.size();) {
            const qsizetype n = input.at(i).isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
            const QStringView one = QStringView(input).mid(i, n);
            if (storable(one)) {
                kept += one;
                if (i < pos)
                    keptBeforeCursor += int(n);
            }
            i += n;
        }
        input = kept;
        pos = keptBeforeCursor;
        // The tip shows once the entry has its new text.
        QPointer<QLineEdit> edit = m_edit;
        const QString text = refusedText(refused);
        QTimer::singleShot(0, edit, [edit, text] {
            if (edit)
                QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
        });
        return Acceptable;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

bool isTextPicture(const QString &picture)
{
    const QString p = picture.trimmed();
    return p.isEmpty() || p.startsWith(QLatin1String("@s"), Qt::CaseInsensitive);
}

void refuseOutsideWindows1252(QLineEdit *edit)
{
    edit->setValidator(new Windows1252Validator(edit));
    // A text the validator shortened is set anew, which clears the entry's modified flag; the
    // user's edit must still reach the window when the entry is left.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setModified(true); });
}

} // namespace rt
