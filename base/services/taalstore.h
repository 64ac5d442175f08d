// Internal to the translation engine: the language-file steps that protaalclass.cpp owns and
// the structure translation uses (looking a structure up, storing a definition).
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace zrv01::taal {

// The definition of (appKey, procName, name) in `language`, with the engine's warnings when
// there is none; foundStructureNo() then names the structure found.
std::optional<QByteArray> lookUpDefinition(const QString &appKey, const QString &procName, const QString &name,
                                           qint16 language);
qint32 foundStructureNo();
bool storeDefinition(const QString &appKey, const QString &procName, const QString &name,
                     const QByteArray &definition, qint16 language, quint8 type);

} // namespace zrv01::taal
