// PDFs as the report renderer writes them, for the protection tests: pages with two fonts, text
// and a rule, drawn by QPdfWriter into a file or a device.
#pragma once

class QPdfWriter;

namespace rt::office::test {

// Draws `pages` pages of `lines` lines each with `writer`.
void drawReportPages(QPdfWriter &writer, int pages, int lines);

} // namespace rt::office::test
