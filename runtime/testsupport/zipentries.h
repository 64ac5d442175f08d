// A look into a zip (an .xlsx or .docx package) for tests, through libzip.
#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QString>

namespace rt::test {

// Every entry of the zip `bytes` by name; std::nullopt when it is not a readable zip.
std::optional<std::map<QString, QByteArray>> zipEntries(const QByteArray &bytes);

// The same for the zip file at `path`.
std::optional<std::map<QString, QByteArray>> zipFileEntries(const QString &path);

// Reads a whole file; empty when it cannot be read.
QByteArray fileBytes(const QString &path);

} // namespace rt::test
