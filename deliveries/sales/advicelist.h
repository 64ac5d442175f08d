// The sales advices of one delivery line edited in the rows of a list, as the sales-advice window
// of a line and the product-sales window both show them. A row keeps price and income
// consistent, caps its quantities at what the line loaded less the line's other advices, prices
// its market deductions and, when it is written, its VAT. The line is the one in MrDelND's buffer
// and its note the one in MrDelNH's; a complete note's advices are neither added, changed nor
// deleted. Each advice written or deleted is stored in one transaction with the re-post of its
// note and the note's lines, so their totals always follow the advices.
#pragma once

#include <functional>
#include <memory>

#include "deliveries/sales/advicerules.h"

namespace rt {
class Browse;
class Window;
} // namespace rt

namespace zrv05 {

class AdviceList
{
public:
    // The list's columns (0-based; -1 where the list has none) and the window's buttons.
    struct Layout
    {
        int list = 0, insert = 0, change = 0, erase = 0;
        int date = 0, tick = -1, sold = 0, destroyed = 0, rejected = 0, price = 0, income = 0, deductions = 0,
            vat = 0;
        // The advice takes its note number from the line (else from the note).
        bool numberFromLine = false;
    };

    // Built after the window's rights are attached and before the window opens. The advice file
    // and the line and note files are open.
    AdviceList(rt::Window &window, const Layout &layout);
    ~AdviceList();
    AdviceList(const AdviceList &) = delete;
    AdviceList &operator=(const AdviceList &) = delete;

    rt::Browse &browse();
    // The sums of the line's advices, read again at every refresh of the list.
    const AdviceTotals &totals() const;
    // Whether Insert, Edit or Delete was used since the window opened.
    bool changed() const;
    // Saves the row under edit, if any; false when it could not be written and stays open.
    [[nodiscard]] bool finishRow();

    // Whether the user's rights allow an Insert, Change or Delete request now.
    void setRequestAllowed(std::function<bool(int request)> allowed);
    // Whether the list takes no changes now (an export note); Insert, Edit and Delete then do
    // nothing.
    void setLocked(std::function<bool()> locked);
    // Runs after each refresh of the list, with the totals read.
    void setTotalsShown(std::function<void()> shown);
    // Runs after an advice was written or deleted.
    void setAfterChange(std::function<void()> changed);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zrv05
