#pragma once

#include <QWidget>

namespace ui {

// One page of the page control; fills the page area and paints itself in its colour.
class TabSheet : public QWidget {
    Q_OBJECT

public:
    explicit TabSheet(const QString &caption, QWidget *parent = nullptr);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};

// Pages with their tabs standing along the left edge, captions reading upwards.
class PageControl : public QWidget {
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    // Takes the page into the page area; the first page added is the lowest tab.
    void addPage(TabSheet *page);
    int count() const { return static_cast<int>(m_pages.size()); }
    TabSheet *page(int index) const { return m_pages.at(index); }

    int activePageIndex() const { return m_active; }
    TabSheet *activePage() const { return m_active < 0 ? nullptr : m_pages.at(m_active); }
    void setActivePageIndex(int index);

signals:
    void activePageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<TabSheet *> m_pages;
    int m_active = -1;
};

} // namespace ui
