#include "ui/common/scroll_area.h"

#include <QScrollBar>
#include <QTest>

using ui::ScrollArea;

class TestScrollArea final : public QObject {
    Q_OBJECT

private slots:
    void barsComeWithTheResize_data();
    void barsComeWithTheResize();
};

void TestScrollArea::barsComeWithTheResize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");

    // The content is 257 x 538 at least; a bar is more than one pixel thick.
    QTest::newRow("room for all") << QSize(640, 600) << false << false;
    QTest::newRow("exactly the content") << QSize(257, 538) << false << false;
    QTest::newRow("lower") << QSize(640, 441) << false << true;
    QTest::newRow("narrower") << QSize(250, 600) << true << false;
    QTest::newRow("both") << QSize(250, 441) << true << true;
    QTest::newRow("the vertical bar leaves too little width") << QSize(258, 441) << true << true;
    QTest::newRow("the horizontal bar leaves too little height") << QSize(250, 539) << true << true;
}

// Qt shows and hides the bars in a queued call after their ranges change: a
// frame painted in between lays everything out without them. Nothing queued
// runs here between the resize and the checks.
void TestScrollArea::barsComeWithTheResize()
{
    QFETCH(QSize, size);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);

    QWidget window;
    window.resize(800, 700);
    auto *area = new ScrollArea(&window);
    auto *content = new QWidget;
    content->setMinimumSize(257, 538);
    area->setWidget(content);
    area->resize(800, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int bar = area->verticalScrollBar()->sizeHint().width();
    QCOMPARE(area->horizontalScrollBar()->sizeHint().height(), bar);
    QVERIFY(bar > 1);

    area->resize(size);
    QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
    QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
    const QSize viewport(size.width() - (vertical ? bar : 0), size.height() - (horizontal ? bar : 0));
    QCOMPARE(area->viewport()->size(), viewport);
    QCOMPARE(content->size(), viewport.expandedTo(content->minimumSize()));
}

QTEST_MAIN(TestScrollArea)
#include "tst_scroll_area.moc"
