// Names the running procedure to an error handler for as long as the procedure runs, so that its
// messages say which window they came from, and gives the caller's name back afterwards (a form
// or lookup nested in a browse returns the browse its own name).
#pragma once

#include <QString>

#include "runtime/core/errorhandler.h"

namespace zrv04 {

class ProcedureName
{
public:
    ProcedureName(rt::ErrorHandler &errors, const QString &name)
        : m_errors(errors)
        , m_callers(errors.procedureName())
    {
        errors.setProcedureName(name);
    }
    ~ProcedureName() { m_errors.setProcedureName(m_callers); }
    ProcedureName(const ProcedureName &) = delete;
    ProcedureName &operator=(const ProcedureName &) = delete;

private:
    rt::ErrorHandler &m_errors;
    QString m_callers;
};

} // namespace zrv04
