// Drawing page files: onto any QPainter (screen, image), to a printer and to a PDF with real,
// selectable text. Font names of the design ("Arial", "Times New Roman", "Courier New") are
// mapped to the installed report fonts here, at render time, so page files keep the design.
#pragma once

#include <QString>

#include "runtime/report/page.h"
#include "runtime_export.h"

class QImage;
class QIODevice;
class QPainter;
class QPrinter;

namespace rt {

class PageQueue;

// The installed font family that draws the design font `designFamily`: Arial → Liberation Sans,
// Times (New Roman) → Liberation Serif, Courier (New) → Liberation Mono, MS Sans Serif and
// Segoe UI → the desktop's default font; any other name is returned unchanged.
ORVA_RUNTIME_EXPORT QString reportFontFamily(const QString &designFamily);

// The width, in 1/1000 inch, that `count` of the widest printable ASCII characters take when the
// design font `designFamily` draws them at `points`: room for any code of `count` characters.
ORVA_RUNTIME_EXPORT int widestTextWidth(int count, const QString &designFamily, double points);

class ORVA_RUNTIME_EXPORT PageRenderer
{
public:
    // Draws `page` with its top-left corner at the painter's current origin, where one inch
    // is `dotsPerInchX` by `dotsPerInchY` units of the painter's current coordinates.
    // The painter's state is restored afterwards.
    static void paint(QPainter &painter, const Page &page, double dotsPerInchX, double dotsPerInchY);

    // The page as a white image of its paper size at `dotsPerInch`.
    static QImage toImage(const Page &page, double dotsPerInch);

    // Prints pages `fromPage` to `toPage` (1-based, inclusive; toPage 0 means the last) of
    // `queue` on `printer`, each on paper of its own size and orientation. Returns false and
    // sets the thread's error status when the printer cannot start or a page file cannot be
    // read; pages already sent stay sent.
    [[nodiscard]] static bool print(const PageQueue &queue, QPrinter &printer, int fromPage = 1, int toPage = 0);

    // Writes every page of `queue` to the PDF `fileName`, with `title` as its document title.
    // Returns false, sets the thread's error status and leaves no file behind when the file
    // cannot be written, the queue is empty or a page file cannot be read.
    [[nodiscard]] static bool writePdf(const PageQueue &queue, const QString &fileName, const QString &title = QString());

    // Writes every page of `queue` as one PDF into the open `device`, as it draws them (nothing
    // is held back to the end). Returns false and sets the thread's error status, naming
    // `fileName`, when the queue is empty or a page file cannot be read; what was written stays.
    [[nodiscard]] static bool writePdf(const PageQueue &queue, QIODevice &device, const QString &fileName,
                                       const QString &title = QString());
};

} // namespace rt
