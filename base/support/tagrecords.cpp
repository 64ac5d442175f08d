// The tag window and the queue and file-name routines of the browse window.
#include "base/support/tagrecords.h"

#include <memory>

#include <QWidget>

#include "base/services/fieldqueue.h"
#include "base/support/profontclass.h"
#include "runtime/core/fixedstring.h"
#include "runtime/core/threadcontext.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace {

// Shows rows for tagging, and copies queues, splits text and handles file extensions. TagRecords()
// works on its own rows, each of which remembers the index of its item, so tags reach the caller's
// vector in the OK handler and nowhere else. The buttons change the rows and then call show(),
// which rebuilds the list from them. The remaining functions share no state with the window. The
// control numbers follow the order of the add() calls in the window's constructor.
enum : int { TagList = 1, SelectButton, SelectAllButton, SelectNoneButton, InvertButton, OkButton, CancelButton };

class TagWindow final : public rt::Window
{
public:
    TagWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Tag records"), QSize(240, 160))
    {
        setProcedureName(QStringLiteral("BrowseTag"));
        // The tag column shows a tick mark where the row is tagged.
        add({.type = rt::ControlType::List, .useName = QStringLiteral("?TAGQ"),
             .format = QStringLiteral("12C(2)@s3@120L(2)@s40@20L(2)|M@s64@")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGSELECTBUTTON"), .text = QStringLiteral("&Select")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGSELECTALLBUTTON"), .text = QStringLiteral("Select &All")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGSELECTNONEBUTTON"), .text = QStringLiteral("Select &None")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGINVERTBUTTON"), .text = QStringLiteral("&Invert")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGOKBUTTON"), .text = QStringLiteral("&OK")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?TAGCANCELBUTTON"), .text = QStringLiteral("Cancel")});
    }
};

// A working copy of one offered item. FIELD has to stay 0 or 1, because inverting computes 1 -
// FIELD.
struct TagRow
{
    quint8 FIELD = 0;
    QString PICTURE;
    QString NAME;
    size_t NO = 0;    // the caller's row
};

// The test at > 0 comes first: it stops the -1 of a failed search from reaching at(), and it keeps
// the leading dot of ".profile" from counting as the start of an extension.
bool isDot(const QString &s, qsizetype at)
{
    return at > 0 && s.at(at) == QLatin1Char('.');
}

qsizetype lastDot(const QString &s)
{
    const qsizetype at = s.lastIndexOf(QLatin1Char('.'));
    return isDot(s, at) ? at : -1;
}

} // namespace

std::unique_ptr<rt::Window> tagRecordsWindow()
{
    return std::make_unique<TagWindow>();
}

bool TagRecords(const QString &title, std::vector<TagItem> &items, bool withDescription, TagWindowPlace *place)
{
    std::vector<TagRow> rows;
    // Rows and items can differ in number. If the second of three items is not offered, the second
    // row has NO 2, the index of the third item. The cut texts are for display and are not written
    // back.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].offered)
            rows.push_back({quint8(items[i].TAG ? 1 : 0), rt::cutString(items[i].PICTURE, 40),
                            rt::cutString(items[i].NAME, 64), i});
    // Taken before the tag window exists, so that it is the window that was active at the call.
    rt::Window *caller = rt::Window::active();
    TagWindow w;
    PROFONTCLASS font;
    bool accepted = false;
    auto show = [&] {
        // Read before setRows() and set again afterwards, so that the highlight stays on its row
        // when the list is rebuilt.
        const int current = w.value(TagList).toInt();
        std::vector<QVariantList> shown;
        for (const TagRow &r : rows)
            shown.push_back({r.FIELD ? QStringLiteral("X") : QString(), withDescription ? r.PICTURE : QString(), r.NAME});
        w.setRows(TagList, shown);
        if (current >= 1)
            w.setValue(TagList, current);
    };
    auto keepPlace = [&] {
        QWidget *widget = w.widget();
        if (!place || !widget)
            return;
        // A widget inside another window is placed through its parent, a top-level one directly.
        // The OpenWindow handler makes the same choice; if the two differed, the stored numbers
        // would be applied to another rectangle.
        QWidget *frame = widget->window() != widget ? widget->parentWidget() : widget;
        const QRect r = frame->geometry();
        *place = {r.x(), r.y(), r.width(), r.height()};
    };
    w.on(rt::Event::OpenWindow, 0, [&] {
        w.setCaption(rt::clipString(title));
        if (caller && caller->widget())
            font.INIT(w, QStringLiteral("browsetag"), caller->widget()->font().family(),
                      caller->widget()->font().pointSize());
        if (place && w.widget()) {
            QWidget *frame = w.widget()->window() != w.widget() ? w.widget()->parentWidget() : w.widget();
            QRect r = frame->geometry();
            // Each value counts by itself: a place of x 100, y 0, width 300 and height 0 changes
            // the left edge and the width, and leaves the top and the height alone.
            if (place->x) r.moveLeft(place->x);
            if (place->y) r.moveTop(place->y);
            if (place->width) r.setWidth(place->width);
            if (place->height) r.setHeight(place->height);
            frame->setGeometry(r);
        }
        show();
        // Comes after show(), since the rows have to be in the list before one can be highlighted.
        if (!rows.empty())
            w.setValue(TagList, 1);
    });
    auto toggle = [&] {
        const int current = w.value(TagList).toInt();
        // Without a valid highlight the first row is selected but not tagged; the next press
        // toggles it.
        if (current < 1 || current > int(rows.size())) {
            if (!rows.empty())
                w.setValue(TagList, 1);
            return;
        }
        rows[size_t(current - 1)].FIELD = 1 - rows[size_t(current - 1)].FIELD;
        show();
    };
    auto setAll = [&](int how) {
        // 0 and 1 set every row to that value and 2 inverts: tags 1, 0, 1 become 0, 1, 0.
        for (TagRow &r : rows)
            r.FIELD = how == 2 ? quint8(1 - r.FIELD) : quint8(how);
        show();
    };
    w.on(rt::Event::Accepted, TagList, toggle);
    w.on(rt::Event::Accepted, SelectButton, toggle);
    w.on(rt::Event::Accepted, SelectAllButton, [&] { setAll(1); });
    w.on(rt::Event::Accepted, SelectNoneButton, [&] { setAll(0); });
    w.on(rt::Event::Accepted, InvertButton, [&] { setAll(2); });
    w.on(rt::Event::Accepted, OkButton, [&] {
        // Goes through NO rather than the row position, which leaves the tags of items that were
        // not offered untouched.
        for (const TagRow &r : rows)
            if (r.NO < items.size())
                items[r.NO].TAG = r.FIELD;
        accepted = true;
        keepPlace();
        w.close(rt::response::Completed);
    });
    w.on(rt::Event::Accepted, CancelButton, [&] {
        keepPlace();
        w.close(rt::response::Cancelled);
    });
    // Records the place when the window closes without either button; accepted then stays false,
    // as after Cancel.
    w.on(rt::Event::CloseWindow, 0, keepPlace);
    (void)w.ask();
    w.kill();
    return accepted;
}

bool CopyQueue(const zrv01::FieldQueue &source, zrv01::FieldQueue &target)
{
    bool same = source.fieldCount() == target.fieldCount();
    // Compares kind and size, not names. Unequal field counts end the loop before it starts, so no
    // index runs past the target's fields.
    for (int i = 0; same && i < source.fieldCount(); ++i)
        same = source.field(i).kind == target.field(i).kind && source.field(i).size == target.field(i).size;
    if (!same) {
        rt::message(QStringLiteral("Different length queue buffers"), QStringLiteral("CopyQueue"), rt::MessageIcon::Information);
        return false;
    }
    // The source is const, so stepping through its records with get() is done on a local copy.
    zrv01::FieldQueue copy = source;
    target.free();
    for (qsizetype r = 0; r < copy.records(); ++r) {
        copy.get(r);
        for (int i = 0; i < copy.fieldCount(); ++i)
            if (!copy.isGroup(i))
                target.setValue(i, copy.value(i));
        target.add();
    }
    return true;
}

void SplitIntoQueue(const QString &text, const QString &separator, zrv01::FieldQueue &queue)
{
    // Splitting on an empty separator would cut between all characters, so the text then stays one
    // piece. "a;;b" with ";" gives three entries, the middle one blank, and an empty text still
    // adds one.
    const QStringList pieces = separator.isEmpty() ? QStringList{text} : text.split(separator);
    for (const QString &piece : pieces) {
        // Clears what the previous entry left, so that fields after the first do not carry over.
        // Entries already in the queue stay.
        queue.clearRecord();
        queue.setValue(0, piece);
        queue.add();
    }
}

void StripExtension(QString &name)
{
    // "report.v2.txt" becomes "report.v2"; a name without a usable dot gives -1 and is left alone.
    const qsizetype at = lastDot(name);
    if (at > 0)
        name.truncate(at);
}

QString ExtensionOf(const QString &fileName)
{
    const qsizetype at = lastDot(fileName);
    // "Photo.JPG" gives "jpg", and a name that ends in its last dot gives an empty text, as does
    // one without a dot.
    return at > 0 ? rt::clipString(fileName.mid(at + 1)).toLower().left(20) : QString();
}
