#include "runtime/core/yield.h"

#include <QCoreApplication>

namespace rt {

namespace {
YieldFunction g_yield = nullptr;
}

void yieldProcedureThread()
{
    if (g_yield)
        g_yield();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void setYieldFunction(YieldFunction function)
{
    g_yield = function;
}

} // namespace rt
