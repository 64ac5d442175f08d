// Error codes that the report engine, page files and rendering put on the thread's error
// status, with a sentence for the user as its text and the file concerned as its error file.
#pragma once

namespace rt {

enum class ReportError : int {
    None = 0,
    NotFound = 2,       // a page file is not there
    AccessDenied = 5,   // a page file, the page folder, a printer or a PDF could not be written or opened
    NoPages = 33,       // there is nothing to print or write
    Damaged = 90,       // a page file is damaged or of a format version this program does not know
};

} // namespace rt
