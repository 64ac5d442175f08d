// Alt-letters of a window's controls; see accesskeys.h.
#include "runtime/ui/accesskeys.h"

#include <map>

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace rt {

// The access key of a text: the letter after a single "&", lower-case; none when it has none.
QChar accessKey(const QString &text)
{
    // Stops one short of the end, so a trailing "&" has no letter after it and gives no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == u'&') {
            if (text.at(i + 1) == u'&') {
                // "&&" shows a plain ampersand: both are skipped, so "A&&B &Copy" gives "c".
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
    return {};
}

QStringList accessKeyClashes(const QWidget *top)
{
    struct Owner
    {
        QString text;
        QList<const QWidget *> pages;   // the tab pages it sits on, outermost first
    };
    std::map<QChar, QList<Owner>> byKey;
    const auto add = [&](const QWidget *w, const QString &text) {
        const QChar key = accessKey(text);
        if (key.isNull())
            return;
        Owner o{text, {}};
        const QWidget *scopeTop = top;
        // Climbs from the control to `top`; a widget whose parent is the stack inside a QTabWidget
        // is a page of that sheet.
        for (const QWidget *p = w; p && p != top; p = p->parentWidget())
            if (p->parentWidget() && qobject_cast<const QStackedWidget *>(p->parentWidget())
                && qobject_cast<const QTabWidget *>(p->parentWidget()->parentWidget()))
                o.pages.prepend(p);
        // Visibility is judged from the innermost page, not from `top`: a page behind another is
        // hidden itself, yet its controls still count once it is shown.
        if (!o.pages.isEmpty())
            scopeTop = o.pages.last();
        if (w != scopeTop && !w->isVisibleTo(scopeTop))
            return;
        byKey[key].append(o);
    };
    for (const QAbstractButton *b : top->findChildren<QAbstractButton *>())
        add(b, b->text());
    // A label without a buddy has no control to pass its key to.
    for (const QLabel *l : top->findChildren<QLabel *>())
        if (l->buddy())
            add(l, l->text());
    for (const QTabBar *bar : top->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count(); ++i)
            add(bar, bar->tabText(i));
    QString taken;
    for (const auto &[key, owners] : byKey)
        taken += key;
    QStringList clashes;
    for (const auto &[key, owners] : byKey)
        for (qsizetype i = 0; i < owners.size(); ++i)
            for (qsizetype j = i + 1; j < owners.size(); ++j) {
                const Owner &a = owners[i], &b = owners[j];
                // Only the page levels both have are compared. Off the sheet [] against [P1]
                // compares nothing and clashes; [P1] against [P2] differs and does not; [P1]
                // against [P1, Q1] clashes.
                const qsizetype n = qMin(a.pages.size(), b.pages.size());
                if (a.pages.mid(0, n) == b.pages.mid(0, n))
                    clashes << QStringLiteral("Alt+%1 is taken by both \"%2\" and \"%3\"")
                                   .arg(QString(key).toUpper(), a.text, b.text);
            }
    // Each sentence also lists the letters in use, so a free one can be picked from the message.
    for (QString &clash : clashes)
        clash += QStringLiteral(" (the window's keys: %1)").arg(taken);
    return clashes;
}

} // namespace rt
