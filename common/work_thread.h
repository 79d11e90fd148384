#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <type_traits>
#include <utility>

namespace common {

// One thread that runs jobs in the order they come, for start-up work that can
// go beside the GUI thread. It is started on another CPU than its creator's when
// there is one, and ends once it is closed and its last job is done.
class WorkThread {
public:
    WorkThread();
    // Closes and waits for the jobs already given.
    ~WorkThread();
    WorkThread(const WorkThread &) = delete;
    WorkThread &operator=(const WorkThread &) = delete;

    // The job's result, or an invalid future when the thread is closed or could
    // not be started: the caller then does the work itself.
    template <typename Job> std::future<std::invoke_result_t<Job>> run(Job &&job)
    {
        std::packaged_task<std::invoke_result_t<Job>()> task(std::forward<Job>(job));
        auto result = task.get_future();
        // The queue holds every job as one type, and the task is move-only:
        // std::function wants a copyable callable and std::move_only_function
        // is C++23, so a packaged_task<void()> wraps it. Its own future goes
        // unused; the job's result and exception reach `result`.
        if (!post(std::packaged_task<void()>([task = std::move(task)]() mutable { task(); })))
            return {};
        return result;
    }

    // No jobs from now on; the thread ends after the ones it has.
    void close();
    // Closes and waits until the thread has ended.
    void join();

private:
    bool post(std::packaged_task<void()> job);
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    bool m_closed = false;
    bool m_started = false;
    pthread_t m_thread {};
};

} // namespace common
