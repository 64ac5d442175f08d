// A browse of a staging file of the market-data imports (sales lines or payment lines): the
// staged rows in the order they were staged, a page at a time (a season's file holds hundreds of
// thousands of them, shared by every user of the data set), posted rows shown in grey, Insert,
// Edit and Delete through the file's form, Import through its reader, Transfer, after which the
// posted rows go a batch to a transaction, and Zap after asking. What differs between the staging
// files is a StagingSettings.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QtGlobal>

#include "zrv06_export.h"

namespace rt {
class Browse;
class BrowseView;
class FileManager;
class RelationManager;
class Window;
} // namespace rt

namespace zrv06::imports {

enum class StagedKind : quint8;

struct StagingSettings
{
    const char *procedure = "";   // rights name, translation key and help topic
    const char *caption = "";
    const char *format = "";      // the list's format, every column with its colours ("*")
    const char *listTip = "";
    int noteColumn = 0;           // the delivery-note number's column (0-based), shown whole
    const char *zapQuestion = "", *zapQuestionAf = "";
    // The staging file of the calling thread (a worker thread has its own).
    rt::FileManager &(*file)() = nullptr;
    rt::RelationManager &(*relate)() = nullptr;
    const char *postedField = "";   // the byte field set once a row is transferred
    StagedKind kind{};              // the kind of the files staged into it (see stagedfiles.h)
    // The list's columns, in the format's order: joins of the view, fields and worked-out values.
    std::function<void(rt::BrowseView &, rt::Browse &)> columns;
    std::function<void()> form;       // the update form, GLOBALREQUEST set
    std::function<void()> reader;     // Import
    std::function<void()> transfer;   // Transfer
    // Probable: rows matched, -1 on failure; empty: not offered. It is offered while a row
    // passes `openFilter` (a row still without its delivery note).
    std::function<int()> probable;
    const char *openFilter = "";
};

// Rows of one transaction of the clean-up after a Transfer.
constexpr int CleanUpBatchRows = 2000;
// Deletes the rows of `file` (opened on the calling thread) whose byte field `postedField` is
// set, CleanUpBatchRows to a transaction, each row checked inside its transaction to be still
// there and posted, so that the database's write-ahead log holds a batch, not the whole file's
// rows. Each batch tells the files of `kind` staged into `file` which of their rows went, in its
// own transaction (StagedFiles::rowsGone). False with the reason in `error`: the batches before
// it stay deleted, the rest stay for the next clean-up.
[[nodiscard]] ORVA_ZRV06_EXPORT bool removePostedRows(rt::FileManager &file, const char *postedField, StagedKind kind,
                                                      QString *error);

std::unique_ptr<rt::Window> declareStagingBrowse(const StagingSettings &settings);
void runStagingBrowse(const StagingSettings &settings);

} // namespace zrv06::imports
