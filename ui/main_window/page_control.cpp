#include "ui/main_window/page_control.h"

#include <QPainter>

namespace ui {

namespace {
const QColor kPageColor(247, 246, 245);
const QRect kPageArea(30, 1, 214, 471);
} // namespace

TabSheet::TabSheet(const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption)
{
}

void TabSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kPageColor);
}

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PageControl::addPage(TabSheet *page)
{
    page->setParent(this);
    page->setGeometry(kPageArea);
    page->hide();
    m_pages.append(page);
    if (m_active < 0)
        setActivePageIndex(0);
}

void PageControl::setActivePageIndex(int index)
{
    if (index == m_active || index < 0 || index >= count())
        return;
    if (m_active >= 0)
        m_pages.at(m_active)->hide();
    m_active = index;
    m_pages.at(m_active)->show();
    update();
    emit activePageChanged(index);
}

void PageControl::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kPageColor);
}

} // namespace ui
