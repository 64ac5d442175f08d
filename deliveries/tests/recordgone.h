// A form whose record another station deleted (and whose place another record may have taken),
// after its OK or a button that would write for the record: what the user must see.
#pragma once

#include <algorithm>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

#include "masterdata/tests/masterdatafixture.h"
#include "runtime/testsupport/windowhelpers.h"
#include "runtime/ui/window.h"

namespace deliverytest {

// One message more than `shownBefore`, saying that another station deleted the record, and the
// form still open in front with nothing opened over it; a window that opened over it anyway is
// closed with its control `cancel` and the failure recorded. Returns the form, or null (a failure
// recorded) when it closed: its OK saved.
inline rt::Window *formToldRecordGone(rt::Window *form, const mdtest::MessageBoxes &boxes, int shownBefore, int cancel)
{
    EXPECT_TRUE(rt::test::pumpUntil([&] { return boxes.count() > shownBefore; }));
    rt::test::pump(100);
    EXPECT_EQ(boxes.count(), shownBefore + 1) << boxes.shown().join(QStringLiteral(" / ")).toStdString();
    if (boxes.count() > shownBefore) {
        EXPECT_TRUE(boxes.shown().last().contains(QStringLiteral("Another station deleted this record")))
            << boxes.shown().last().toStdString();
    }
    const std::vector<rt::Window *> open = rt::Window::openWindows();
    if (std::find(open.begin(), open.end(), form) == open.end()) {
        ADD_FAILURE() << "OK saved the record";
        return nullptr;
    }
    if (open.back() != form) {
        ADD_FAILURE() << "a form opened over it";
        open.back()->post(rt::Event::Accepted, cancel);
        EXPECT_TRUE(rt::test::pumpUntil([form] { return rt::Window::openWindows().back() == form; }));
    }
    return form;
}

} // namespace deliverytest
