// The lines in which a message box draws its text, for tests of what the user sees rather than
// of the text given to the box.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace rt::test {

// The label that draws a message box's text: the runtime's own where it put one in place of the
// box's, else the box's.
inline const QLabel *messageTextLabel(const QMessageBox *box)
{
    if (const auto *drawn = box->findChild<QLabel *>(QStringLiteral("orvaMessageText")); drawn && drawn->isVisible())
        return drawn;
    return box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}

// The lines of the box's text as its label's word wrap breaks them at the width the box gave the
// label: the text layout the label draws with. Invisible joiners and breaks (U+2060, U+200B) are
// left out and no-break spaces read as spaces.
inline QStringList messageLines(const QMessageBox *box, int *widestLine = nullptr)
{
    const QLabel *label = messageTextLabel(box);
    if (!label)
        return {};
    QString text = label->text();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    const int width = label->contentsRect().width() - 2 * label->margin();
    QStringList lines;
    int widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, int(line.naturalTextWidth() + 0.5));
        lines << text.mid(line.textStart(), line.textLength())
                     .remove(QChar(0x2060))
                     .remove(QChar(0x200B))
                     .remove(QChar::LineSeparator)
                     .replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    }
    layout.endLayout();
    if (widestLine)
        *widestLine = widest;
    return lines;
}

} // namespace rt::test
