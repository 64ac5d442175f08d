// Puts a global back when the test ends, also when an assertion stops it: a variable's value,
// an environment variable, or any state with a getter and a setter.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QtGlobal>

namespace rt::test {

// Keeps the value `variable` has now and writes it back on destruction.
template<class T>
class Restore
{
public:
    explicit Restore(T &variable) : m_variable(variable), m_saved(variable) {}
    Restore(T &variable, T value) : Restore(variable) { m_variable = std::move(value); }
    ~Restore() { m_variable = std::move(m_saved); }
    Restore(const Restore &) = delete;
    Restore &operator=(const Restore &) = delete;

private:
    T &m_variable;
    T m_saved;
};

// Runs `undo` on destruction.
class OnExit
{
public:
    explicit OnExit(std::function<void()> undo) : m_undo(std::move(undo)) {}
    ~OnExit()
    {
        if (m_undo)
            m_undo();
    }
    OnExit(const OnExit &) = delete;
    OnExit &operator=(const OnExit &) = delete;

private:
    std::function<void()> m_undo;
};

// Sets (or, with std::nullopt, removes) an environment variable and restores it afterwards.
class EnvRestore
{
public:
    EnvRestore(const char *name, const std::optional<QByteArray> &value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvRestore()
    {
        if (m_saved)
            qputenv(m_name, *m_saved);
        else
            qunsetenv(m_name);
    }
    EnvRestore(const EnvRestore &) = delete;
    EnvRestore &operator=(const EnvRestore &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace rt::test
