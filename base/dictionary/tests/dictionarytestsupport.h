// What the dictionary's tests share: a procedure thread as the thread starter runs one, a fresh
// data set as the current directory, and fixed-width text in record buffers.
#pragma once

#include <cstring>
#include <memory>

#include <QString>

#include "runtime/core/threadcontext.h"
#include "runtime/testsupport/tempdir.h"

namespace dicttest {

// A procedure thread: its own context, made current with the libraries' start hooks run; when it
// goes, its end hooks run and thread 1 is current again.
class ProcedureThread
{
public:
    explicit ProcedureThread(int number);
    ~ProcedureThread();
    ProcedureThread(const ProcedureThread &) = delete;
    ProcedureThread &operator=(const ProcedureThread &) = delete;

    void enter();                      // make this thread current again
    rt::ThreadContext &context() { return *m_context; }

private:
    std::unique_ptr<rt::ThreadContext> m_context;
};

// An empty data-set directory made the current directory, with the shared files' names pointing
// into a program directory beside it ("prog"); the previous current directory comes back after.
class DataSet
{
public:
    DataSet();
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    QString path() const { return m_dir.path(); }
    QString programDir() const { return m_dir.file(QStringLiteral("prog")); }

private:
    rt::test::TempDir m_dir;
    QString m_previous;
};

// Fills a STRING field: the text, blank-padded.
template<size_t N>
void setText(char (&field)[N], const char *text)
{
    const size_t n = std::min(N, std::strlen(text));
    std::memset(field, ' ', N);
    std::memcpy(field, text, n);
}

// A STRING field without its trailing blanks.
template<size_t N>
QString text(const char (&field)[N])
{
    return QString::fromLatin1(field, int(N)).trimmed();
}

} // namespace dicttest
