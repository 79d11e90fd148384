#include "common/work_thread.h"

#include <sched.h>
#include <signal.h>

#include <utility>

namespace common {

namespace {

// Every allowed CPU but the caller's, or false when there is no other. A new
// thread starts on its creator's CPU and takes it from the creator for a whole
// time slice before the scheduler moves one of them.
bool otherCpus(cpu_set_t &set)
{
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return false;
    const int here = ::sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &set) || CPU_COUNT(&set) < 2)
        return false;
    CPU_CLR(here, &set);
    return true;
}

} // namespace

WorkThread::WorkThread()
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        m_closed = true;
        return;
    }
    cpu_set_t cpus;
    if (otherCpus(cpus))
        ::pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus);
    // With every signal blocked the thread is never the one that runs a handler:
    // the ending signals reach the GUI thread as they would without it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    m_started = ::pthread_create(
                    &m_thread, &attributes,
                    [](void *self) -> void * {
                        static_cast<WorkThread *>(self)->loop();
                        return nullptr;
                    },
                    this)
        == 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (!m_started)
        m_closed = true;
}

WorkThread::~WorkThread()
{
    join();
}

void WorkThread::join()
{
    close();
    if (std::exchange(m_started, false))
        ::pthread_join(m_thread, nullptr);
}

void WorkThread::close()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_one();
}

bool WorkThread::post(std::packaged_task<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void WorkThread::loop()
{
    ::pthread_setname_np(::pthread_self(), "vl-startup");
    for (;;) {
        std::packaged_task<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closed || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // A job's exception goes to its future.
        job();
    }
}

} // namespace common
