// A browse of a staging file of the market-data imports (sales lines or payment lines): the
// staged rows read whole at every refresh (the file is small, and shared by every user of the
// data set), Insert, Edit and Delete through the file's form, Import through its reader,
// Transfer, after which the posted rows go in one transaction, and Zap after asking. What
// differs between the staging files is a StagingSettings.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QVariantList>

namespace rt {
class FileManager;
class RelationManager;
class Window;
} // namespace rt

namespace zrv06::imports {

struct StagingSettings
{
    const char *procedure = "";   // rights name, translation key and help topic
    const char *caption = "";
    const char *format = "";      // the list's format
    const char *listTip = "";
    const char *zapQuestion = "", *zapQuestionAf = "";
    rt::FileManager *file = nullptr;
    rt::RelationManager *relate = nullptr;
    // The row in the file's buffer as the list shows it, whether it is posted and whether it
    // still lacks its delivery note.
    std::function<QVariantList()> row;
    std::function<bool()> posted;
    std::function<bool()> open;
    std::function<void()> form;       // the update form, GLOBALREQUEST set
    std::function<void()> reader;     // Import
    std::function<void()> transfer;   // Transfer
    std::function<int()> probable;    // Probable: rows matched, -1 on failure; empty: not offered
};

std::unique_ptr<rt::Window> declareStagingBrowse(const StagingSettings &settings);
void runStagingBrowse(const StagingSettings &settings);

} // namespace zrv06::imports
