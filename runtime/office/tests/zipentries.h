// Test-side look into a zip held in memory (an .xlsx or .docx package), through libzip.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace rt::office::test {

// Every entry of the zip `bytes` by name; std::nullopt when it is not a readable zip.
std::optional<std::map<QString, QByteArray>> zipEntries(const QByteArray &bytes);

// Reads a whole file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace rt::office::test
