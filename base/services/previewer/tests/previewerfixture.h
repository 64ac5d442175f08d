// A three-page report for the previewer's tests, written as page files: each page has a page
// header (title and column headings), detail lines of crop deliveries (code, crop, amount as a
// number) and a page footer "Page n of 3". Page 1 holds apples, page 2 pears, page 3 plums.
#pragma once

#include <QByteArray>
#include <QString>

#include "base/services/previewer/premierepreviewoptions.h"

namespace zrv01::test {

PRINTPREVIEWFILEQUEUE writeThreePageReport(const QString &folder);

// Runs a program to its end and returns its exit code (-1 when it could not start); its
// standard output goes to `output`.
int runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);

} // namespace zrv01::test
