#pragma once

#include <QByteArray>
#include <QObject>

#include <sys/types.h>

namespace lessons {

// The run-a-file action behind every lesson button: FileName is set, then the
// action is executed. A failure is reported before execute() returns.
class FileRun : public QObject {
    Q_OBJECT

public:
    explicit FileRun(QObject *parent = nullptr);

    void setFileName(const QByteArray &fileName) { m_fileName = fileName; }
    const QByteArray &fileName() const { return m_fileName; }

    // Below this folder names are found whatever their case, and Wine children
    // find the locale it carries; the launcher's own folder unless set.
    void setCaseFoldFolder(const QByteArray &folder) { m_caseFoldFolder = folder; }

    // True when the program was started; false after a reported failure.
    bool execute();

    // The outcome of the last run: the child's pid, or -errno.
    pid_t lastResult() const { return m_lastResult; }

private:
    QByteArray m_fileName;
    // Below the launcher's own folder names are found whatever their case.
    QByteArray m_caseFoldFolder;
    pid_t m_lastResult = 0;
};

} // namespace lessons
