/*
 * Each class changes shared state in its constructor and puts it back in its destructor, so a test
 * ends a thread or data set by leaving its scope.
 */
#include "dictionarytestsupport.h"

#include <QDir>

#include "base/dictionary/sharedfilenames.h"

namespace dicttest {

ProcedureThread::ProcedureThread(int number)
    : m_context(std::make_unique<rt::ThreadContext>(number))
{
    enter();
    m_context->runStartHooks();
}

ProcedureThread::~ProcedureThread()
{
    // Another ProcedureThread may be current by now; the end hooks need this one's context.
    enter();
    m_context->runEndHooks();
    rt::ThreadContext::setCurrent(nullptr);
}

void ProcedureThread::enter()
{
    rt::ThreadContext::setCurrent(m_context.get());
}

DataSet::DataSet()
    : m_previous(QDir::currentPath())
{
    QDir(m_dir.path()).mkdir(QStringLiteral("prog"));
    QDir::setCurrent(m_dir.path());
    GLO_SYS90() = programDir() + QStringLiteral("/QzS90");
    GLO_SYS92() = programDir() + QStringLiteral("/QzS92");
    GLO_A01() = programDir() + QStringLiteral("/MrA01e");
}

DataSet::~DataSet()
{
    // m_dir is destroyed after this body, when the process has already left it.
    QDir::setCurrent(m_previous);
    GLO_SYS90().clear();
    GLO_SYS92().clear();
    GLO_A01().clear();
}

} // namespace dicttest
