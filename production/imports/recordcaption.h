// The title of a staging form by its request: what it does and the file it does it to, named by
// the description the dictionary gives the file rather than its label, in the program's language.
#pragma once

#include <QString>

namespace rt {
class FileManager;
}

namespace zrv06::imports {

// "Adding a Record (The Imported Pay data)" for an insert, "Changing a Record (...)" for a change,
// "View Record" for a view; empty for any other request, which keeps the form's own caption.
QString recordCaption(int request, const rt::FileManager &file);

} // namespace zrv06::imports
