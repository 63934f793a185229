// The threads a run's jobs are spread over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace cli {

inline constexpr std::size_t kNoJob = SIZE_MAX;

// Runs work(i) for each i below count, in the order of i as threads come free,
// on up to threads threads (the caller's among them; fewer when no more can be
// started). A job i whose after[i] is not kNoJob starts once job after[i] has
// ended (after may be empty). No job starts once a stop was requested.
void RunJobs(std::size_t count, unsigned threads, const std::vector<std::size_t>& after,
             const std::function<void(std::size_t)>& work);

}  // namespace cli
