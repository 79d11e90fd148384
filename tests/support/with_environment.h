#pragma once

// Environment variables set for a test's scope.

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <utility>

namespace support {

// Environment variables set for as long as it lives.
class WithEnvironment {
public:
    WithEnvironment(std::initializer_list<std::pair<const char *, QByteArray>> values)
    {
        for (const auto &[name, value] : values) {
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, value);
        }
    }
    ~WithEnvironment()
    {
        for (const Saved &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    WithEnvironment(const WithEnvironment &) = delete;
    WithEnvironment &operator=(const WithEnvironment &) = delete;

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

} // namespace support
