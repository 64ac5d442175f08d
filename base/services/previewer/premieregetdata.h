// The question window "Get" of the previewer: a file name and password, or a number of copies.
#pragma once

#include <memory>

#include <QString>

namespace rt {
class Window;
}

namespace zrv01 {

// Control numbers of the "Get" window.
namespace getdata {
constexpr int GetWhat = 1;
constexpr int Ans = 2;
constexpr int LookupButton = 3;
constexpr int GetWhat2 = 4;
constexpr int Ans2 = 5;
constexpr int OkButton = 6;
constexpr int CancelButton = 7;
} // namespace getdata

// The "Get" window as it opens, before the caller's prompts are put in: the translation build
// opens it so.
std::unique_ptr<rt::Window> getDataWindow();

// Asks for `answer` under `prompt` (and, when `prompt2` is not blank, for `answer2` under it:
// the second answer is a password and is typed masked). With a file filter ("*.pdf") a look-up
// button offers the save-file dialog. Returns 1 when the user pressed OK, with the answers
// updated; 0 otherwise, with both answers unchanged.
int PremiereGetData(const QString &prompt, QString &answer, const QString &filter,
                    const QString &prompt2 = QString(), QString *answer2 = nullptr);

} // namespace zrv01
