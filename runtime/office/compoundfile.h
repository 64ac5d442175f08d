// A writer of compound files (the container of encrypted Office documents): version 3, 512-byte
// sectors, streams below 4096 bytes in the mini stream of 64-byte sectors. Internal to
// runtime/office.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

namespace rt::office {

struct CompoundStream
{
    QString path;      // "Storage/Sub/Stream": storages named on the way are created; each
                       // component at most 31 UTF-16 units and not empty
    QByteArray data;   // the stream's bytes
};

// The whole compound file holding `streams` under its root storage. The directory's sibling
// trees are balanced and all black, which the format allows.
QByteArray buildCompoundFile(const std::vector<CompoundStream> &streams);

} // namespace rt::office
