// The attribute store over the queue utility's XML files.
#include "base/support/proattributeclass.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "base/services/fieldqueue.h"
#include "base/services/proqclass.h"
#include "base/services/queueviewer.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace {

// Keeps named text settings in memory and moves them to and from an XML file, with two dialogs for
// changing values by hand. The working data is one vector of name and value pairs; a temporary
// two-field queue carries it to and from the XML utility and to the viewer. A digest taken at a
// load or a successful export decides whether a later save writes at all. INIT has to come first,
// because it sets the name and directory from which the file name is built.
constexpr int AttributeWidth = 30;
constexpr int ValueWidth = 255;

// Cuts first and clips second, since the cut itself can leave a blank at the end: "Font size" at
// width 5 becomes "Font " and then "Font". Stored and looked-up names both get this treatment, so
// two names that share their first 30 characters are one attribute.
QString cut(const QString &text, int width)
{
    return rt::clipString(rt::cutString(text, width));
}

// Field 0 is the name and field 1 the value; LOAD, SAVE and VIEW address the fields by these
// positions, so the order here must not change alone.
zrv01::FieldQueue attributeQueue()
{
    return zrv01::FieldQueue({{QStringLiteral("Q:Attribute"), zrv01::QueueFieldKind::Text, AttributeWidth},
                              {QStringLiteral("Q:Value"), zrv01::QueueFieldKind::Text, ValueWidth}});
}

// The list of a set: "Attribute" and "Value", with Edit, Save and Cancel.
class AttributesWindow final : public rt::Window
{
public:
    // The numbers follow the order of the add() calls in the constructor, which pass no number
    // themselves; a new control must take the same place in both.
    enum : int { List = 1, EditButton, SaveButton, CancelButton };

    explicit AttributesWindow(const QString &caption)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Attributes"), QSize(300, 160))
    {
        setProcedureName(QStringLiteral("ProAttributeEdit"));
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?List"),
             .format = QStringLiteral("120L(2)|M~Attribute~@s30@1020L(2)|M~Value~@s255@")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?EditButton"), .text = QStringLiteral("&Edit")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?SaveButton"), .text = QStringLiteral("&Save")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?CancelButton"), .text = QStringLiteral("&Cancel")});
        // Kept in a member because the handler below runs only when the window opens, after the
        // constructor's reference may be gone. An empty caption leaves the title "Attributes".
        m_caption = caption;
        on(rt::Event::OpenWindow, 0, [this] {
            if (!m_caption.isEmpty())
                setCaption(m_caption);
        });
    }

private:
    QString m_caption;
};

// One value: a prompt with the attribute's name, an entry, OK and Cancel.
class ValueWindow final : public rt::Window
{
public:
    enum : int { Prompt = 1, Entry, OkButton, CancelButton };

    ValueWindow(const QString &attribute, const QString &value)
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Edit"), QSize(260, 50))
    {
        setProcedureName(QStringLiteral("ProAttributeValue"));
        setDialog(true);
        add({.type = rt::ControlType::Prompt, .text = QStringLiteral("Attribute:")});
        add({.type = rt::ControlType::Entry, .useName = QStringLiteral("?Value"), .picture = QStringLiteral("@s255")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?OK"), .text = QStringLiteral("&OK"),
             .defaultButton = true});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?Cancel"), .text = QStringLiteral("&Cancel")});
        // The name and value are captured as copies, since the handler runs after the constructor
        // has returned.
        on(rt::Event::OpenWindow, 0, [this, attribute, value] {
            // The attribute's own name is data, never a text for translation.
            setText(Prompt, attribute + QLatin1Char(':'));
            setValue(Entry, value);
        });
        on(rt::Event::Accepted, OkButton, [this] { close(rt::response::Completed); });
        on(rt::Event::Accepted, CancelButton, [this] { close(rt::response::Cancelled); });
    }
};

} // namespace

PROATTRIBUTECLASS::PROATTRIBUTECLASS() = default;
PROATTRIBUTECLASS::~PROATTRIBUTECLASS() = default;

// Hashes names and values in list order, so a changed order counts as a change too. The mask
// clears the sign bit and keeps the result from 0 to 0x7FFFFFFF; a missing list gives 0.
qint32 PROATTRIBUTECLASS::digest() const
{
    if (!ATTRIBUTEQ)
        return 0;
    QStringList parts;
    for (const AttributeEntry &e : *ATTRIBUTEQ)
        parts << e.ATTRIBUTE << e.VALUE;
    // Seeded explicitly, so a digest is the same in every run of the program.
    return qint32(qHash(parts, size_t(0x5A1)) & 0x7FFFFFFF);
}

QString PROATTRIBUTECLASS::FILENAME() const
{
    return SAVEPATH + QStringLiteral("setting_") + rt::clipString(NAME) + QStringLiteral(".xml");
}

void PROATTRIBUTECLASS::INIT(const QString &name, const QString &path)
{
    NAME = cut(name, 40);
    QString dir = rt::clipString(path);
    if (!dir.isEmpty()) {
        // Without the added slash, the cut at the last slash below would take the final directory
        // for a file name: "C:/data" would become "C:/", whereas "C:/data/" stays whole.
        if (!dir.endsWith(QLatin1Char('/')) && dir.size() < 262)
            dir += QLatin1Char('/');
    } else {
        // This is the program's full file path; the cut below removes the file name, so
        // "C:/app/tool.exe" gives "C:/app/".
        dir = QCoreApplication::applicationFilePath();
    }
    const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
    SAVEPATH = slash < 0 ? QString() : dir.left(slash + 1);
    LOAD();
}

void PROATTRIBUTECLASS::LOAD()
{
    if (!ATTRIBUTEQ)
        ATTRIBUTEQ = std::make_unique<std::vector<AttributeEntry>>();
    ATTRIBUTEQ->clear();
    if (!QFileInfo::exists(FILENAME()))
        return;
    zrv01::FieldQueue queue = attributeQueue();
    PROQCLASS utility;
    (void)utility.IMPORTFROMXML(FILENAME(), queue, rt::clipString(NAME), false);
    for (qsizetype i = 0; i < queue.records(); ++i) {
        queue.get(i);
        ATTRIBUTEQ->push_back({cut(queue.value(0), AttributeWidth), cut(queue.value(1), ValueWidth)});
    }
    // Taken after the list is filled, so that a SAVE straight after loading finds no difference
    // and leaves the file alone.
    QUEUEHASH = digest();
}

void PROATTRIBUTECLASS::SAVE()
{
    if (!ATTRIBUTEQ)
        return;
    const qint32 now = digest();
    if (DEBUGON)
        rt::message(QStringLiteral("CHANGES(SELF.AttributeQ): %1|SELF.QueueHash: %2").arg(now).arg(QUEUEHASH));
    if (now == QUEUEHASH)
        return;
    zrv01::FieldQueue queue = attributeQueue();
    for (const AttributeEntry &e : *ATTRIBUTEQ) {
        queue.setValue(0, e.ATTRIBUTE);
        queue.setValue(1, e.VALUE);
        queue.add();
    }
    PROQCLASS utility;
    // The digest moves on only when the export succeeds; after a failure the list still counts as
    // changed and the next SAVE tries again.
    if (utility.EXPORTTOXML(queue, rt::clipString(NAME), FILENAME()))
        QUEUEHASH = now;
}

// Walks the list in name order and inserts before the first greater name: with "Font" and "Width"
// present, "Height" goes in front of "Width". Stopping there relies on the list being sorted,
// which LOAD does not do itself; it keeps the file's order. The comparison is case-sensitive. An
// existing value is kept, so a default never replaces a loaded setting.
void PROATTRIBUTECLASS::ADD(const QString &attribute, const QString &value)
{
    if (!ATTRIBUTEQ)
        ATTRIBUTEQ = std::make_unique<std::vector<AttributeEntry>>();
    const QString name = rt::cutString(attribute, AttributeWidth);
    auto at = ATTRIBUTEQ->begin();
    for (; at != ATTRIBUTEQ->end(); ++at) {
        if (at->ATTRIBUTE == rt::clipString(name))
            return;
        if (at->ATTRIBUTE > rt::clipString(name))
            break;
    }
    ATTRIBUTEQ->insert(at, {rt::clipString(name), cut(value, ValueWidth)});
}

// Unlike ADD, this overwrites an existing value, and it scans the whole list without relying on
// its order. An unknown name is handed to ADD, which finds its sorted place.
void PROATTRIBUTECLASS::SET(const QString &attribute, const QString &value)
{
    if (!ATTRIBUTEQ)
        ATTRIBUTEQ = std::make_unique<std::vector<AttributeEntry>>();
    const QString name = cut(attribute, AttributeWidth);
    for (AttributeEntry &e : *ATTRIBUTEQ)
        if (e.ATTRIBUTE == name) {
            e.VALUE = cut(value, ValueWidth);
            return;
        }
    ADD(attribute, value);
}

QString PROATTRIBUTECLASS::VALUE(const QString &attribute) const
{
    if (!ATTRIBUTEQ)
        return QString();
    const QString name = cut(attribute, AttributeWidth);
    for (const AttributeEntry &e : *ATTRIBUTEQ)
        if (e.ATTRIBUTE == name)
            return rt::clipString(e.VALUE);
    return QString();
}

// Drops changes that were not saved. Afterwards VALUE returns an empty string and SAVE does
// nothing, until ADD, SET or LOAD makes a new list.
void PROATTRIBUTECLASS::KILL()
{
    ATTRIBUTEQ.reset();
}

void PROATTRIBUTECLASS::VIEW()
{
    if (!ATTRIBUTEQ) {
        rt::message(QStringLiteral("Attribute object not initialized"));
        return;
    }
    zrv01::FieldQueue queue = attributeQueue();
    for (const AttributeEntry &e : *ATTRIBUTEQ) {
        queue.setValue(0, e.ATTRIBUTE);
        queue.setValue(1, e.VALUE);
        queue.add();
    }
    zrv01::QueueViewer::VIEW(queue, FILENAME());
}

std::unique_ptr<rt::Window> PROATTRIBUTECLASS::attributesWindow(const QString &caption)
{
    return std::make_unique<AttributesWindow>(caption);
}

std::unique_ptr<rt::Window> PROATTRIBUTECLASS::valueWindow(const QString &attribute, const QString &value)
{
    return std::make_unique<ValueWindow>(attribute, value);
}

void PROATTRIBUTECLASS::EDIT()
{
    // Replaces the list in memory by the file's contents, so ADD or SET changes not yet saved are
    // lost here. It also guarantees that the list exists before it is copied below.
    LOAD();
    // The dialogs change only this copy; Cancel therefore leaves the list as it was loaded.
    std::vector<AttributeEntry> working = *ATTRIBUTEQ;
    auto window = attributesWindow(rt::clipString(NAME));
    auto showRows = [&] {
        std::vector<QVariantList> rows;
        for (const AttributeEntry &e : working)
            rows.push_back({e.ATTRIBUTE, e.VALUE});
        window->setRows(AttributesWindow::List, rows);
    };
    auto editRow = [&] {
        const int row = window->value(AttributesWindow::List).toInt();
        // List rows count from 1 and the vector from 0, so row 1 is working[0]; the check also
        // turns away a missing selection. Only the value can be edited, which keeps the names
        // unique and in order.
        if (row >= 1 && row <= int(working.size())) {
            auto editor = valueWindow(working[size_t(row - 1)].ATTRIBUTE, working[size_t(row - 1)].VALUE);
            if (editor->ask() == rt::response::Completed)
                working[size_t(row - 1)].VALUE = cut(editor->value(ValueWindow::Entry).toString(), ValueWidth);
            showRows();
        }
        window->setValue(AttributesWindow::List, std::max(row, 1));
    };
    window->on(rt::Event::OpenWindow, 0, [&] {
        showRows();
        if (!working.empty())
            window->setValue(AttributesWindow::List, 1);
    });
    window->on(rt::Event::Accepted, AttributesWindow::List, editRow);
    window->on(rt::Event::Accepted, AttributesWindow::EditButton, editRow);
    // The copy must go back into the list before SAVE, which takes its digest from the list and
    // skips the write if nothing differs.
    window->on(rt::Event::Accepted, AttributesWindow::SaveButton, [&] {
        *ATTRIBUTEQ = working;
        SAVE();
        window->close(rt::response::Completed);
    });
    window->on(rt::Event::Accepted, AttributesWindow::CancelButton,
               [&] { window->close(rt::response::Cancelled); });
    (void)window->ask();
}
