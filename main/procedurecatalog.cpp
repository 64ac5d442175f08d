// Procedure look-up by exported name; see procedurecatalog.h.
#include "main/procedurecatalog.h"

#include <map>

#include <dlfcn.h>

namespace orva {

namespace {

std::map<QString, ProcedureCatalog::Procedure> &added()
{
    static std::map<QString, ProcedureCatalog::Procedure> procedures;
    return procedures;
}

} // namespace

ProcedureCatalog::Procedure ProcedureCatalog::find(const QString &name)
{
    if (auto it = added().find(name); it != added().end())
        return it->second;
    // Only names of the command table reach here; they are plain upper-case identifiers.
    const QByteArray symbol = name.toLatin1();
    if (void *address = dlsym(RTLD_DEFAULT, symbol.constData())) {
        auto *entry = reinterpret_cast<void (*)()>(address);
        return [entry] { entry(); };
    }
    return {};
}

void ProcedureCatalog::add(const QString &name, Procedure procedure)
{
    added()[name] = std::move(procedure);
}

void ProcedureCatalog::remove(const QString &name)
{
    added().erase(name);
}

} // namespace orva
