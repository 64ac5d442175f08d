// The adapters that let the translation engine address a window, the application frame or a
// report by control number.
#include "base/services/translationtarget.h"

#include "runtime/report/reportstructure.h"
#include "runtime/ui/appframe.h"
#include "runtime/ui/window.h"

#include <QVariant>
#include <QWidget>

namespace zrv01 {

namespace {

class WindowTarget final : public TranslationTarget
{
public:
    explicit WindowTarget(rt::Window &w) : m_w(w) {}
    int lastField() const override { return m_w.lastControl(); }
    int typeCode(int n) const override { return m_w.typeCode(n); }
    // The caption is the designed one: what a procedure built on it (a record's name) is no
    // text of the structure and survives its translation.
    QString text(int n) const override { return n == 0 ? designedCaption() : m_w.text(n); }
    QString message(int n) const override { return m_w.message(n); }
    QString tip(int n) const override { return m_w.tip(n); }
    QString format(int n) const override { return m_w.format(n); }
    void setText(int n, const QString &t) override { m_w.setText(n, n == 0 ? builtCaption(t) : t); }
    void setMessage(int n, const QString &m) override { m_w.setMessage(n, m); }
    void setTip(int n, const QString &t) override { m_w.setTip(n, t); }
    bool setFormat(int n, const QString &f) override { return m_w.setFormat(n, f); }

private:
    // The caption the window was declared with (the open window carries it), else the caption.
    QString designedCaption() const
    {
        const QVariant designed = m_w.widget() ? m_w.widget()->property("orvaDesignedCaption") : QVariant();
        return designed.isValid() ? designed.toString() : m_w.caption();
    }

    // The designed part as the caption shows it now: translated once already, or as designed.
    QString shownCaption() const
    {
        const QVariant shown = m_w.widget() ? m_w.widget()->property("orvaShownCaption") : QVariant();
        return shown.isValid() ? shown.toString() : designedCaption();
    }

    // The translated caption with what the procedure put before or after the designed one (as
    // it shows now, so a window translated before is translated again); a caption the procedure
    // built whole (already in the user's language) stays as it is.
    QString builtCaption(const QString &translated) const
    {
        const QString shown = shownCaption();
        const QString built = m_w.caption();
        QString result;
        if (built == shown || shown.isEmpty())
            result = translated;
        else if (built.startsWith(shown))
            result = translated + built.mid(shown.size());
        else if (built.endsWith(shown))
            result = built.left(built.size() - shown.size()) + translated;
        else
            return built;
        if (m_w.widget())
            m_w.widget()->setProperty("orvaShownCaption", translated);
        return result;
    }

    rt::Window &m_w;
};

// Menus and items carry negative numbers; the frame itself is 0.
class FrameTarget final : public TranslationTarget
{
public:
    explicit FrameTarget(rt::AppFrame &f) : m_f(f) {}
    int lastField() const override { return m_f.lastMenuItem(); }
    int typeCode(int n) const override { return m_f.typeCode(n); }
    QString text(int n) const override { return m_f.menuText(n); }
    void setText(int n, const QString &t) override { m_f.setMenuText(n, t); }

private:
    rt::AppFrame &m_f;
};

class ReportTarget final : public TranslationTarget
{
public:
    explicit ReportTarget(rt::ReportStructure &r) : m_r(r) {}
    int lastField() const override { return m_r.lastControlNumber(); }
    int typeCode(int n) const override
    {
        if (n == 0)
            return reportcode::Report;
        const rt::ControlSpec *c = m_r.control(n);
        if (!c)
            return 0;
        switch (c->kind) {
        case rt::ControlKind::Text: return reportcode::Text;
        case rt::ControlKind::Field: return reportcode::Field;
        case rt::ControlKind::PageNumber: return reportcode::PageNumber;
        case rt::ControlKind::Line: return reportcode::Line;
        case rt::ControlKind::Box: return reportcode::Box;
        case rt::ControlKind::Image: return reportcode::Image;
        }
        return 0;
    }
    QString text(int n) const override
    {
        const rt::ControlSpec *c = n == 0 ? nullptr : m_r.control(n);
        return c && c->kind == rt::ControlKind::Text ? c->text : QString();
    }
    void setText(int n, const QString &t) override { (void)m_r.setText(n, t); }

private:
    rt::ReportStructure &m_r;
};

} // namespace

std::unique_ptr<TranslationTarget> TranslationTarget::of(rt::Window &window)
{
    return std::make_unique<WindowTarget>(window);
}

std::unique_ptr<TranslationTarget> TranslationTarget::of(rt::AppFrame &frame)
{
    return std::make_unique<FrameTarget>(frame);
}

std::unique_ptr<TranslationTarget> TranslationTarget::of(rt::ReportStructure &report)
{
    return std::make_unique<ReportTarget>(report);
}

} // namespace zrv01
