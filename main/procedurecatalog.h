// Finds the procedure that a frame command starts by its name, as the libraries export it: a
// library exports each procedure the frame starts as
//     extern "C" ORVA_ZRV04_EXPORT void FARMS();
// and the frame looks the name up among the loaded libraries when it builds its commands. The
// main program's own procedures (the data-set selection) and test stand-ins are added by name
// and take precedence over the libraries.
#pragma once

#include <functional>

#include <QString>

namespace orva {

class ProcedureCatalog
{
public:
    using Procedure = std::function<void()>;

    // The procedure exported or added under `name` (letter case counts, as in the export);
    // an empty function when no loaded library has it: the command is not built yet.
    static Procedure find(const QString &name);
    // Adds or replaces a procedure of the main program (or a test's stand-in).
    static void add(const QString &name, Procedure procedure);
    static void remove(const QString &name);
};

} // namespace orva
