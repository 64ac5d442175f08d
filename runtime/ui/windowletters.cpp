// The Alt letters of a window's buttons, prompts and tabs (Window::Private::letterEveryButton).
// Every button, check box and radio of a window answers to an Alt letter, and the buttons every
// window has answer the same one in every window. The rules, in the order they apply:
//   1. The common buttons: OK, Cancel, Close and Print (Kanselleer, Sluit, Druk) take their own
//      letter (O, C, C, P; K, S, D), whatever their text names; of two on one letter the first
//      takes it.
//   2. The letters the texts name: a button, or a prompt or tab whose text names a letter, keeps
//      it. One naming a common button's letter gives it up, as does a Delete (Skrap) naming C or S
//      (the letters that close other windows, where Alt+C or Alt+S would delete); it is lettered
//      by rule 4. What other widgets of the window show (parts of a control, not controls of
//      their own) keeps its letters too.
//   3. The letters kept while the window is open: a letter given by rule 4 stays with its control
//      for as long as its text is the same and no text names that letter since.
//   4. The letters given: a button naming no letter, or one that gave its letter up, gets the
//      first letter or digit of its text that no other control takes and, in the frame, that no
//      menu of the frame's menu bar answers; a menu's letter only when its text has no other free
//      (the window's letters come before the menus', so a given letter takes its menu from the
//      keyboard). A Delete never gets C or S.
//   5. A common button yields: where a text that gave up its letter to a common button finds no
//      other, the common button leaves that letter to it and is lettered as the others are; the
//      rules then apply again (a few rounds at most, each yielding one more button).
// Letters are given again whenever a text changes, so a translation that arrives control by
// control never leaves two controls on one letter. Only what the window shows changes; the
// control keeps its declared text.
#include "runtime/ui/windowprivate.h"

#include <map>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QSet>
#include <QTabWidget>

namespace rt {

namespace {

QString bare(const QString &text)
{
    return QString(text).remove(QLatin1Char('&'));
}

// The key a text's "&" names; 0 when none.
int keyOf(const QString &text)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? 0 : key[0].key();
}

// The letter of a common button (rule 1); none for other texts.
QChar commonLetter(const QString &text)
{
    static const struct { const char *text; char letter; } common[] = {
        {"OK", 'O'},         {"Cancel", 'C'}, {"Close", 'C'}, {"Print", 'P'},
        {"Kanselleer", 'K'}, {"Sluit", 'S'},  {"Druk", 'D'},
    };
    const QString shown = bare(text).trimmed();
    for (const auto &c : common)
        if (shown.compare(QLatin1String(c.text), Qt::CaseInsensitive) == 0)
            return QLatin1Char(c.letter);
    return {};
}

bool deletes(const QString &text)
{
    return text.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("Skrap"), Qt::CaseInsensitive) == 0;
}

bool closesOthers(int key)
{
    return key == Qt::Key_C || key == Qt::Key_S;
}

// A tab's sheet and place, for a tab control (whose widget is its page).
std::pair<QTabWidget *, int> tabOf(QWidget *page)
{
    for (QWidget *p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sheet = qobject_cast<QTabWidget *>(p))
            return {sheet, sheet->indexOf(page)};
    return {nullptr, -1};
}

// A control that answers a letter: a button, or a prompt or tab whose text names one.
struct Candidate
{
    const ControlState *control;
    QWidget *widget;
    bool button;
    int named;   // the letter its text names, or 0
};

// A control to be given a letter by rule 4.
struct Unlettered
{
    const Candidate *candidate;
    QString text;   // without any "&"
};

class Lettering
{
public:
    Lettering(const Window::Private &window, const QSet<int> &menus)
        : m_given(window.givenLetters), m_menus(menus)
    {
        for (const ControlState &c : window.controls) {
            QWidget *w = c.widget.data();
            if (!w)
                continue;
            const bool button = qobject_cast<QAbstractButton *>(w) != nullptr;
            const bool prompt = (c.decl.type == ControlType::Prompt && qobject_cast<QLabel *>(w))
                                || (c.decl.type == ControlType::Tab && tabOf(w).first);
            const int named = keyOf(c.decl.text);
            if (button || (prompt && named))
                m_candidates.push_back({&c, w, button, named});
        }
        // Rule 2's other widgets: what the window shows beyond its controls.
        QSet<const QWidget *> lettered;
        for (const Candidate &c : m_candidates)
            lettered.insert(c.widget);
        for (QAbstractButton *b : window.widget->findChildren<QAbstractButton *>())
            if (!lettered.contains(b) && keyOf(b->text()))
                m_othersLetters.insert(keyOf(b->text()));
        for (QLabel *label : window.widget->findChildren<QLabel *>())
            if (!lettered.contains(label) && keyOf(label->text()))
                m_othersLetters.insert(keyOf(label->text()));
        for (QTabWidget *sheet : window.widget->findChildren<QTabWidget *>())
            for (int i = 0; i < sheet->count(); ++i)
                if (!lettered.contains(sheet->widget(i)) && keyOf(sheet->tabText(i)))
                    m_othersLetters.insert(keyOf(sheet->tabText(i)));
    }

    // Rules 1 to 4, with the common buttons in `yielding` lettered as the others are. The
    // controls that gave up a letter and found none go to `lost`.
    void apply(const QSet<const QWidget *> &yielding, std::vector<const Candidate *> *lost)
    {
        m_shown.clear();
        m_taken.clear();
        const QSet<int> commons = letterCommonButtons(yielding);
        std::vector<Unlettered> unlettered = keepNamedLetters(commons);
        m_taken.unite(m_othersLetters);
        std::vector<Unlettered> fresh = keepGivenLetters(unlettered);
        for (const Unlettered &u : fresh)
            if (!giveLetter(u) && u.candidate->named)
                lost->push_back(u.candidate);
    }

    // The common buttons that leave their letter to the texts in `lost` that name it (rule 5).
    void yieldTo(const std::vector<const Candidate *> &lost, QSet<const QWidget *> *yielding) const
    {
        for (const Candidate *u : lost)
            for (const auto &[c, text] : m_shown)
                if (c->button && keyOf(text) == u->named && !commonLetter(text).isNull())
                    yielding->insert(c->widget);
    }

    // What each lettered control shows.
    const std::map<const Candidate *, QString> &shown() const { return m_shown; }

private:
    // Rule 1; the letters the common buttons took.
    QSet<int> letterCommonButtons(const QSet<const QWidget *> &yielding)
    {
        for (const Candidate &c : m_candidates) {
            const QChar common = c.button && !yielding.contains(c.widget) ? commonLetter(c.control->decl.text) : QChar();
            if (common.isNull() || m_taken.contains(common.unicode()))
                continue;
            m_taken.insert(common.unicode());
            const QString text = bare(c.control->decl.text);
            const qsizetype at = text.indexOf(common, 0, Qt::CaseInsensitive);
            m_shown[&c] = text.left(at) + QLatin1Char('&') + text.mid(at);
        }
        return m_taken;
    }

    // Rule 2; the controls that name no letter or gave theirs up.
    std::vector<Unlettered> keepNamedLetters(const QSet<int> &commons)
    {
        std::vector<Unlettered> unlettered;
        for (const Candidate &c : m_candidates) {
            if (m_shown.count(&c))
                continue;
            const QString text = bare(c.control->decl.text);
            if (!c.named || commons.contains(c.named) || (deletes(text) && closesOthers(c.named))) {
                unlettered.push_back({&c, text});
                continue;
            }
            m_taken.insert(c.named);
            m_shown[&c] = c.control->decl.text;
        }
        return unlettered;
    }

    // Rule 3; the controls that still want a letter.
    std::vector<Unlettered> keepGivenLetters(const std::vector<Unlettered> &unlettered)
    {
        std::vector<Unlettered> fresh;
        for (const Unlettered &u : unlettered) {
            const auto kept = m_given.find(u.candidate->widget);
            if (kept != m_given.end() && kept->second.first == u.text) {
                const int key = keyOf(kept->second.second);
                if (!key || !m_taken.contains(key)) {
                    if (key)
                        m_taken.insert(key);
                    m_shown[u.candidate] = kept->second.second;
                    continue;
                }
            }
            fresh.push_back(u);
        }
        return fresh;
    }

    // Rule 4; false when no letter of the text is free.
    bool giveLetter(const Unlettered &u)
    {
        const QString &text = u.text;
        for (const bool orMenus : {false, true}) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QChar c = text.at(i).toUpper();
                if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
                    continue;
                if (m_taken.contains(c.unicode()) || (!orMenus && m_menus.contains(c.unicode()))
                    || (deletes(text) && closesOthers(c.unicode())))
                    continue;
                m_taken.insert(c.unicode());
                m_shown[u.candidate] = text.left(i) + QLatin1Char('&') + text.mid(i);
                return true;
            }
        }
        m_shown[u.candidate] = text;
        return false;
    }

    const std::map<const QObject *, std::pair<QString, QString>> &m_given;
    const QSet<int> m_menus;             // the frame's menu letters (rule 4)
    std::vector<Candidate> m_candidates;  // in the controls' order
    QSet<int> m_othersLetters;           // what the window's other widgets name (rule 2)
    QSet<int> m_taken;
    std::map<const Candidate *, QString> m_shown;
};

} // namespace

void Window::Private::letterEveryButton()
{
    if (!widget)
        return;
    QSet<int> menus;
    if (QMdiArea *area = frameChild ? detail::frameArea() : nullptr)
        if (const QMenuBar *bar = area->window()->findChild<QMenuBar *>())
            for (const QAction *menu : bar->actions())
                if (menu->isVisible() && keyOf(menu->text()))
                    menus.insert(keyOf(menu->text()));
    Lettering lettering(*this, menus);
    QSet<const QWidget *> yielding;
    for (int round = 0; round < 4; ++round) {
        std::vector<const Candidate *> lost;
        lettering.apply(yielding, &lost);
        if (lost.empty())
            break;
        lettering.yieldTo(lost, &yielding);
    }
    for (const auto &[c, text] : lettering.shown()) {
        QWidget *w = c->widget;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->text() != text)
                b->setText(text);
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text() != text)
                l->setText(text);
        } else if (const auto [sheet, index] = tabOf(w); sheet && index >= 0 && sheet->tabText(index) != text) {
            sheet->setTabText(index, text);
        }
        if (c->control->decl.text != text)
            givenLetters[w] = {bare(c->control->decl.text), text};
    }
}

} // namespace rt
