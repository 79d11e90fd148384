/*
 * Throws from inside event delivery, and raises an error through common::reportError(), to check
 * what the user gets to see. A test first queues a reader for the coming modal box, then raises
 * the error on the same thread; the box's own event loop runs the reader, which fills a SeenBox
 * and presses OK, so the raising call returns with the record complete. main() builds the
 * Application before qExec, as the tests need its event handling and its name in place.
 */
#include "app/abort.h"
#include "app/application.h"
#include "common/error_report.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

// Throws from inside event delivery, as a failing handler would.
class Thrower final : public QObject {
public:
    // Must be set before a User event is sent: calling an empty std::function throws an exception
    // of its own.
    std::function<void()> action;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    int buttons = 0;
    bool shown = false;
};

// Reads the error box once it shows, then presses its OK button.
void readAndDismissBox(SeenBox &seen)
{
    // Fires only when an event loop runs, which is the box's own once it is open. The record is
    // captured by reference and must outlive the timer.
    QTimer::singleShot(0, [&seen] {
        // On a timeout this returns from the lambda alone, so the record keeps shown == false and
        // the caller's QVERIFY fails.
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.modality = box->windowModality();
        seen.buttons = box->buttons().size();
        // Comes last: the click ends the modal loop, and the box may not be read after that.
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

class TestApplication final : public QObject {
    Q_OBJECT

private slots:
    void titleFollowsTheExecutable();
    void escapedExceptionShowsTheBoxAndTheLoopGoesOn();
    void abortIsDroppedSilently();
    void reportedErrorUsesTheSameBox();
};

void TestApplication::titleFollowsTheExecutable()
{
    // The test program is tst_application: no dot, first letter kept.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("tst_application"));
}

void TestApplication::escapedExceptionShowsTheBoxAndTheLoopGoesOn()
{
    SeenBox seen;
    readAndDismissBox(seen);
    Thrower thrower;
    thrower.action = [] { throw std::runtime_error("Permission denied"); };
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("tst_application"));
    QCOMPARE(seen.text, QStringLiteral("Permission denied."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(seen.buttons, 1);

    // The loop goes on: a queued call still arrives.
    bool delivered = false;
    QTimer::singleShot(0, [&] { delivered = true; });
    QTRY_VERIFY(delivered);
}

void TestApplication::abortIsDroppedSilently()
{
    bool boxShown = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            boxShown = true;
            // Closing ends the box's modal loop; otherwise sendEvent would not return and the test
            // would hang rather than fail.
            w->close();
        }
    });
    probe.start(10);
    Thrower thrower;
    thrower.action = [] { throw app::Abort(); };
    QEvent event(QEvent::User);
    // A box would have been shown and closed by the probe before sendEvent returns.
    QCoreApplication::sendEvent(&thrower, &event);
    QVERIFY(!boxShown);
}

void TestApplication::reportedErrorUsesTheSameBox()
{
    SeenBox seen;
    readAndDismissBox(seen);
    common::reportError(QStringLiteral("Exec format error"));
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Exec format error."));
}

int main(int argc, char *argv[])
{
    app::Application application(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
