// Building keys from the browse window's Tools menu: every key of the browsed file is rebuilt
// from its records under exclusive access, with the key being built, a progress bar and Stop.
//
// The rebuild runs on a worker thread with a connection of its own (the browse's file stays
// open as it was on this thread, idle meanwhile); it is one exclusive transaction, so Stop, a
// closed progress window or a failure leaves every key and record as it was.
#include <atomic>
#include <mutex>

#include "base/support/browsewindow_p.h"
#include "runtime/core/workerthread.h"
#include "runtime/records/filedecl.h"
#include "runtime/records/fileerrors.h"
#include "runtime/records/keybuild.h"
#include "runtime/records/recordfile.h"
#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

namespace zrv01::browse {

namespace {

enum : int { KeyString = 1, BuildProgress, StopButton };

class BuildKeysWindow final : public rt::Window
{
public:
    BuildKeysWindow()
        : rt::Window(QStringLiteral("Window"), QStringLiteral("Building Keys ..."), QSize(220, 50))
    {
        setProcedureName(QStringLiteral("ProBrowseBuildKeys"));
        add({.type = rt::ControlType::String, .useName = QStringLiteral("?KEYSTRING"), .text = QStringLiteral("Key:")});
        add({.type = rt::ControlType::Progress, .useName = QStringLiteral("?BUILDPROGRESS")});
        add({.type = rt::ControlType::Button, .useName = QStringLiteral("?STOPBUTTON"), .text = QStringLiteral("&Stop")});
    }
};

// What the worker tells the window, and the window's Stop.
struct Progress
{
    std::atomic<int> events{0};     // progress reports so far
    std::atomic<int> key{-1};
    std::atomic<int> percent{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    QString label;                  // of `key`, under the mutex
};

std::function<void(const rt::KeyBuildProgress &)> &hook()
{
    static std::function<void(const rt::KeyBuildProgress &)> h;
    return h;
}

} // namespace

void setKeyBuildProgressHook(std::function<void(const rt::KeyBuildProgress &)> h)
{
    hook() = std::move(h);
}

std::unique_ptr<rt::Window> buildKeysWindow()
{
    return std::make_unique<BuildKeysWindow>();
}

void buildKeys(Session &s)
{
    if (rt::message(inLanguage("Build keys for file||- This is not supported by all the drivers||- The file requires exclusive access|",
                               "Bou sleutels vir lêer||- Nie alle drywers ondersteun dit nie||- Die lêer moet uitsluitlik oop wees|"),
                    inLanguage("Confirm", "Bevestig"), rt::MessageIcon::Question, inLanguage("Yes|No", "Ja|Nee"), 2) != 1)
        return;

    const rt::FileDecl &decl = *s.decl;
    const QString diskName = s.file->diskName();
    Progress progress;
    bool opened = false;
    rt::KeyBuildResult result = rt::KeyBuildResult::Failed;
    int errorCode = 0;
    QString errorText;
    auto work = [&] {
        // The worker's own file over the same table, for its own connection.
        rt::RecordFile file(decl);
        file.setDiskName(diskName);
        file.setCreate(false);
        opened = file.open(rt::openmode::Exclusive);
        if (opened)
            result = rt::buildAllKeys(file, [&](const rt::KeyBuildProgress &p) {
                if (p.key != progress.key.load()) {
                    const std::lock_guard lock(progress.mutex);
                    progress.label = p.label;
                }
                progress.percent = p.percent;
                progress.key = p.key;
                ++progress.events;
                if (hook())
                    hook()(p);
                return !progress.stop.load();
            });
        errorCode = file.errorCode();
        errorText = file.errorText();
        file.close();
    };

    // The window opens once the file is held exclusively (the first report); a driver that
    // tells no share done moves the bar by its reports, round from 0 to 99.
    std::unique_ptr<BuildKeysWindow> window;
    bool stopPressed = false;
    int seen = 0, shownKey = -1, counter = 0;
    auto closeWindow = [&] {
        if (window)
            window->kill();
        window.reset();
    };
    auto poll = [&] {
        const int events = progress.events.load();
        if (events == 0 || progress.stop.load())
            return;
        if (!window) {
            window = std::make_unique<BuildKeysWindow>();
            window->on(rt::Event::Accepted, StopButton, [&] { stopPressed = true; });
            if (!window->init()) {
                progress.stop = true;
                return;
            }
        }
        if (const int key = progress.key.load(); key != shownKey) {
            shownKey = key;
            const std::lock_guard lock(progress.mutex);
            window->setText(KeyString, inLanguage("Key: ", "Sleutel: ") + progress.label);
        }
        if (events != seen) {
            counter += events - seen;
            seen = events;
            const int percent = progress.percent.load();
            window->setValue(BuildProgress, percent != 0 ? percent : counter % 100);
        }
        if (!window->handlePending() || stopPressed) {
            progress.stop = true;
            closeWindow();
        }
    };
    {
        const rt::BusyCursor busy;
        if (decl.threadPrivate) {
            // A work file lives in this thread's own connection only: rebuilt here, at once.
            opened = true;
            result = rt::buildAllKeys(*s.file, {});
            errorCode = s.file->errorCode();
            errorText = s.file->errorText();
        } else {
            rt::runOnWorkerThread(work, poll, [&progress] { progress.stop = true; });
        }
    }
    if (result == rt::KeyBuildResult::Built) {
        if (window)
            window->setValue(BuildProgress, 100);
        rt::message(inLanguage("Build completed", "Bou voltooi"), inLanguage("Build", "Bou"), rt::MessageIcon::Information);
        closeWindow();
        return;
    }
    closeWindow();

    switch (result) {
    case rt::KeyBuildResult::Built:
        return;
    case rt::KeyBuildResult::Stopped:
        rt::message(inLanguage("The build was stopped. The keys were left as they were.",
                               "Die bou is gestop. Die sleutels is gelaat soos hulle was."),
                    inLanguage("Build", "Bou"), rt::MessageIcon::Information);
        return;
    case rt::KeyBuildResult::Failed:
        break;
    }
    if (!opened || errorCode == rt::fileerror::FileLocked) {
        rt::message(errorText + inLanguage("||The file may be opened by another user or on another thread",
                                           "||Die lêer is dalk oop by 'n ander gebruiker of op 'n ander draad"),
                    inLanguage("Cannot open exclusively", "Kan nie uitsluitlik oopmaak nie"), rt::MessageIcon::Exclamation);
        return;
    }
    rt::message(errorText + inLanguage("||The keys were left as they were.", "||Die sleutels is gelaat soos hulle was."),
                inLanguage("Build File", "Bou lêer"), rt::MessageIcon::Exclamation);
}

} // namespace zrv01::browse
