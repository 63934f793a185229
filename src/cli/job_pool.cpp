/*
 * Hands out job indices from one atomic counter to the caller and its helper threads, with
 * finished flags ordering the jobs that depend on others.
 */
#include "cli/job_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/interrupt.h"

namespace cli {

void RunJobs(std::size_t count, unsigned threads, const std::vector<std::size_t>& after,
             const std::function<void(std::size_t)>& work) {
  std::vector<bool> finished(count, false);
  std::mutex finished_mutex;
  std::condition_variable finished_changed;
  std::atomic<std::size_t> next{0};

  auto worker = [&] {
    while (!StopRequested()) {
      const std::size_t i = next++;
      if (i >= count) return;
      // after[i] must be below i: with one thread, a job waiting for a later one would never be
      // released.
      if (!after.empty() && after[i] != kNoJob) {
        std::unique_lock lock(finished_mutex);
        finished_changed.wait(lock, [&] { return finished[after[i]]; });
      }
      // A job passed over because of a stop is still marked finished, or a worker waiting for it
      // would block the joins.
      if (!StopRequested()) work(i);
      {
        const std::lock_guard lock(finished_mutex);
        finished[i] = true;
      }
      finished_changed.notify_all();
    }
  };

  const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), count);
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones started do the work
    }
  }
  worker();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace cli
