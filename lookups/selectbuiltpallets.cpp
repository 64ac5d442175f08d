// SELECTBUILTPALLETS: the built pallets that no delivery note holds (mark 0 free, 1 ticked), to
// tick for the next delivery note that takes built pallets. Ticks live in the pallet records and
// are written at once, each operation in a transaction of its own, so closing the list keeps
// them and every user sees the same ticks. The caller reads the ticked pallets from the file;
// pallets on a delivery note (2) or waiting for an imported one (3) are never shown or changed.
#include "lookups/lookupprocedures.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "base/dictionary/sharedprocedures.h"
#include "base/dictionary/stockfiles.h"
#include "base/trade/palletcontent.h"
#include "lookups/selectionlist.h"
#include "lookups/selectionlists.h"
#include "runtime/core/language.h"
#include "runtime/core/threadcontext.h"
#include "runtime/records/browseview.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/filemanager.h"
#include "runtime/records/recordfile.h"
#include "runtime/records/transaction.h"
#include "runtime/ui/browse.h"
#include "runtime/ui/listformat.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv1a {
namespace {

constexpr quint8 Free = 0;
constexpr quint8 Ticked = 1;
// Ticks wait this long for other writers before the operation is refused.
constexpr int LockSeconds = 1;
// A ticked row: caption text on the desktop colour (white on teal), as in the classic desktop.
constexpr int TickedText = 0xFFFFFF;
constexpr int TickedBackground = 0x008080;
// List columns (0-based) that show icons.
constexpr int MarkColumn = 0;
constexpr int PalletColumn = 1;
constexpr int MixedColumn = 5;
// List columns whose text is the pallet as shown (a pallet of one content row shows that row's).
constexpr int PackColumn = 6;
constexpr int CountColumn = 7;

const SelectionListSpec &spec()
{
    static const SelectionListSpec s{
        "SelectBuiltPallets", "Select an available Pallet", RELATE_MrPallet, "Pall:KeyPalletNumber",
        "10L(10)I@n3@58L(2)|*~Pallet Number~@s18@22L(2)|*~Crop~@s4@22L(2)|*~Vart~@s4@22L(2)|*~Grde~@s4@"
        "10L(10)I~x~L(2)@n3@22L(2)|*~Pack~@s4@22L(2)|*~Cnt~@s4@30R(2)|*~Cartons~@n6@50R(2)|*~Date~@d17@",
        {"Pall:MarkRecord", "Pall:PalletNumber", "Pall:CropCode", "Pall:VarietyCode", "Pall:GradeCode",
         "Pall:MixedPallet", "Pall:PackCode", "Pall:CountCode", "Pall:Cartons", "Pall:DatePacked"},
        {"Pall:HAutoNumber"}, LetterCase::Ignored, false, "SelectPallets", nullptr, {}, "(Pall:MarkRecord < 2)"};
    return s;
}

const MrPalletRecord &palletOf(const rt::BrowseRow &row)
{
    Q_ASSERT(row.record.size() == int(sizeof(MrPalletRecord)));
    return *reinterpret_cast<const MrPalletRecord *>(row.record.constData());
}

class SELECTBUILTPALLETS final : public SelectionList
{
public:
    SELECTBUILTPALLETS()
        : SelectionList(spec())
    {
        setColumnWhole(PalletColumn);
        m_tag = addButton(QStringLiteral("&Tag"));
        m_tagAll = addButton(QStringLiteral("Tag &All"));
        m_untagAll = addButton(QStringLiteral("&Untag All"));
    }

private:
    void prepare(rt::Window &window, rt::Browse &browse) override
    {
        browse.setIcons({QStringLiteral(":/zrv1a/smalltik.png")});
        browse.setCellStyle([](const rt::BrowseRow &row, int column, rt::CellLook *look) {
            const MrPalletRecord &p = palletOf(row);
            if (column == MarkColumn)
                look->icon = p.MarkRecord != Free ? 1 : 0;
            else if (column == MixedColumn)
                look->icon = zrv01::trade::palletAsShown(p).mixed ? 1 : 0;
            else if (p.MarkRecord != Free) {
                look->text = TickedText;
                look->background = TickedBackground;
            }
        });
        browse.addAfterRefreshHook([&window, &browse] { showPackAndCount(window, browse); });
        window.on(rt::Event::Accepted, m_tag, [this, &window, &browse] {
            if (browse.highlighted() >= 0)
                toggleRows(browse, browse.highlighted(), browse.highlighted());
            window.select(browse.list());
        });
        window.on(rt::Event::Accepted, m_tagAll, [&window, &browse] {
            markAll(browse, Free, Ticked);
            window.select(browse.list());
        });
        window.on(rt::Event::Accepted, m_untagAll, [&window, &browse] {
            markAll(browse, Ticked, Free);
            window.select(browse.list());
        });
        // The caller takes the ticked pallets: Select with none ticked would take nothing.
        browse.setSelectCheck([&window, &browse] {
            if (anyTicked(browse))
                return true;
            rt::message(rt::inLanguage("No pallet is tagged. Tag the pallets to take first.",
                                       "Geen palet is gemerk nie. Merk eers die palette om te neem."),
                        window.caption(), rt::MessageIcon::Exclamation);
            window.select(browse.list());
            return false;
        });
        browse.setRowClick([this, &browse](int row, int modifiers, bool doubleClick) {
            if (modifiers & Qt::ShiftModifier) {
                // Every row from the highlighted one to the one under the mouse, each on its own.
                const int from = std::max(0, browse.highlighted());
                toggleRows(browse, std::min(from, row), std::max(from, row));
                return;
            }
            browse.highlight(row);
            toggleRows(browse, row, row);
            if (doubleClick && !(modifiers & Qt::ControlModifier) && browse.selecting() && browse.highlighted() >= 0)
                browse.selectHighlighted();
        });
    }

    // The pack and count cells of every shown row as the pallet is shown.
    static void showPackAndCount(rt::Window &window, rt::Browse &browse)
    {
        const int list = browse.list();
        const auto &page = browse.page();
        const std::optional<rt::ListFormat> format = rt::ListFormat::parse(window.format(list));
        if (!format || window.rowCount(list) != int(page.size()))
            return;
        const int pack = format->fieldOf(PackColumn), count = format->fieldOf(CountColumn);
        std::vector<QVariantList> rows;
        rows.reserve(page.size());
        for (size_t r = 0; r < page.size(); ++r) {
            QVariantList values = window.row(list, int(r) + 1);
            const zrv01::trade::PalletShown shown = zrv01::trade::palletAsShown(palletOf(page[r]));
            if (pack < values.size() && count < values.size()) {
                values[pack] = shown.pack;
                values[count] = shown.count;
            }
            rows.push_back(std::move(values));
        }
        const QVariant highlighted = window.value(list);
        window.setRows(list, rows);
        window.setValue(list, highlighted);
    }

    // Whether any pallet of the file is ticked now (by this user or another).
    static bool anyTicked(rt::Browse &browse)
    {
        rt::RecordFile &file = browse.view().primary();
        const QByteArray before(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
        file.set(file.decl().keyIndex(QStringLiteral("Pall:KeyPalletNumber")));
        bool found = false;
        while (!found && file.next())
            found = PALL().MarkRecord == Ticked;
        std::copy(before.begin(), before.end(), reinterpret_cast<char *>(file.buffer()));
        return found;
    }

    // Toggles the pallets of page rows `first`..`last` between free and ticked in one
    // transaction, each read again from the file first: a pallet that is gone or has left the
    // free and ticked states meanwhile is passed over. A failure rolls back and is reported.
    static void toggleRows(rt::Browse &browse, int first, int last)
    {
        std::vector<QByteArray> numbers;
        for (int r = first; r <= last && r < int(browse.page().size()); ++r)
            numbers.emplace_back(palletOf(browse.page()[size_t(r)]).PalletNumber, int(sizeof MrPalletRecord::PalletNumber));
        if (numbers.empty())
            return;
        rt::RecordFile &file = browse.view().primary();
        const int key = file.decl().keyIndex(QStringLiteral("Pall:KeyPalletNumber"));
        const QByteArray before(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
        rt::Transaction transaction;
        QString failure;
        if (!transaction.begin(LockSeconds, {&file})) {
            failure = rt::ThreadContext::current().errorText();
        } else {
            for (const QByteArray &number : numbers) {
                file.clearBuffer();
                std::copy(number.begin(), number.end(), PALL().PalletNumber);
                if (!file.get(key) || (PALL().MarkRecord != Free && PALL().MarkRecord != Ticked))
                    continue;
                PALL().MarkRecord = PALL().MarkRecord == Free ? Ticked : Free;
                if (!file.put()) {
                    failure = file.errorText();
                    break;
                }
            }
            if (failure.isEmpty() && !transaction.commit())
                failure = rt::ThreadContext::current().errorText();
        }
        transaction.rollback();
        std::copy(before.begin(), before.end(), reinterpret_cast<char *>(file.buffer()));
        if (!failure.isEmpty())
            zrv01::reportTransactionError(failure);
        browse.refresh();
    }

    // Tag All and Untag All: every pallet of the file whose mark is `from` gets `to`, in one
    // transaction, under the busy cursor. Pallets in other states are not written.
    static void markAll(rt::Browse &browse, quint8 from, quint8 to)
    {
        rt::RecordFile &file = browse.view().primary();
        const int key = file.decl().keyIndex(QStringLiteral("Pall:KeyPalletNumber"));
        const QByteArray before(reinterpret_cast<const char *>(file.buffer()), file.decl().recordSize);
        QString failure;
        {
            const rt::BusyCursor busy;
            rt::Transaction transaction;
            if (!transaction.begin(LockSeconds, {&file})) {
                failure = rt::ThreadContext::current().errorText();
            } else {
                file.set(key);
                while (file.next()) {
                    if (PALL().MarkRecord != from)
                        continue;
                    PALL().MarkRecord = to;
                    if (!file.put()) {
                        failure = file.errorText();
                        break;
                    }
                }
                if (failure.isEmpty() && !transaction.commit())
                    failure = rt::ThreadContext::current().errorText();
            }
        }
        std::copy(before.begin(), before.end(), reinterpret_cast<char *>(file.buffer()));
        if (!failure.isEmpty())
            zrv01::reportTransactionError(failure);
        browse.refresh();
    }

    int m_tag = 0;
    int m_tagAll = 0;
    int m_untagAll = 0;
};

} // namespace

std::unique_ptr<rt::Window> selectBuiltPalletsWindow()
{
    return SELECTBUILTPALLETS().window();
}

} // namespace zrv1a

void SELECTBUILTPALLETS()
{
    zrv1a::SELECTBUILTPALLETS().run();
}
