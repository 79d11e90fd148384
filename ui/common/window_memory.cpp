#include "ui/common/window_memory.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <system_error>
#include <utility>

// Linux 5.14; older kernels refuse it and the pages fault in one by one.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace ui {

namespace {

// Holds back whatever could paint into, resize or drop the backing store until
// the mapping is done.
class MappingGuard : public QObject {
public:
    MappingGuard(QWidget *window, std::future<void> mapped)
        : QObject(window)
        , m_mapped(std::move(mapped))
    {
        window->windowHandle()->installEventFilter(this);
    }
    ~MappingGuard() override { finish(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
        case QEvent::Resize:
        case QEvent::PlatformSurface:
        case QEvent::Hide:
            finish();
            watched->removeEventFilter(this);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void finish()
    {
        if (m_mapped.valid())
            m_mapped.get();
    }

    std::future<void> m_mapped;
};

void mapPages(uchar *begin, qsizetype bytes)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = std::uintptr_t(begin) & ~(page - 1);
    ::madvise(reinterpret_cast<void *>(first), std::uintptr_t(begin) + std::uintptr_t(bytes) - first,
        MADV_POPULATE_WRITE);
    // Mapped by the kernel, a page still costs its first write: one per page,
    // an atomic or of 0, which changes no pixel whatever else writes there.
    for (qsizetype offset = 0; offset < bytes; offset += qsizetype(page))
        __atomic_fetch_or(begin + offset, uchar(0), __ATOMIC_RELAXED);
}

} // namespace

void prepareWindowMemory(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isWindow())
        return;
    window->winId();
    QBackingStore *store = window->backingStore();
    QScreen *screen = window->screen();
    if (!store || !screen)
        return;
    store->resize(screen->availableGeometry().size());
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    auto *image = static_cast<QImage *>(device);
    // constBits(): bits() would detach the image from the shared memory.
    auto *begin = const_cast<uchar *>(image->constBits());
    const qsizetype bytes = image->sizeInBytes();
    if (!begin || bytes <= 0)
        return;
    std::future<void> mapped;
    try {
        mapped = std::async(std::launch::async, [begin, bytes] { mapPages(begin, bytes); });
    } catch (const std::system_error &) {
        // No thread to spare: the first paint maps the pages as it goes.
        return;
    }
    new MappingGuard(window, std::move(mapped));
}

} // namespace ui
