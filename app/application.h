#pragma once

#include <QApplication>

#include <memory>

class QSocketNotifier;

namespace ui {
class TForm1;
class TForm2;
} // namespace ui

namespace app {

class StartupWork;

// The application object: start-up order, the message loop, the error box,
// the exit sequence, and the signals that end the program.
class Application : public QApplication {
    Q_OBJECT

public:
    // startupWork: begun before the application object, for the windows to
    // take; without it they do the same work themselves.
    Application(int &argc, char **argv, StartupWork *startupWork = nullptr);
    ~Application() override;

    // Creates both windows, runs the loop, tears down; always returns 0.
    int run();

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box, for a failure that escaped a handler or was reported.
    void showErrorBox(const QString &message);

private:
    void createWindows();
    void destroyWindows();
    void installTerminationSignals();

    StartupWork *m_startupWork;
    std::unique_ptr<ui::TForm1> m_form1;
    std::unique_ptr<ui::TForm2> m_form2;
    QSocketNotifier *m_signalNotifier = nullptr;
};

} // namespace app
