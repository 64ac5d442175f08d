// Test-side reader of compound files, written apart from the writer: it follows the FAT, the
// DIFAT, the mini FAT and the directory tree, checks that the sibling trees are in directory
// order, and returns every stream by its path ("Storage/Stream").
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace rt::office::test {

// std::nullopt when the file is not a well-formed version 3 compound file; `why` says what.
std::optional<std::map<QString, QByteArray>> readCompoundFile(const QByteArray &file, QString *why = nullptr);

} // namespace rt::office::test
