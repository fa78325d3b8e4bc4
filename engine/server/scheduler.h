// Deferred calls and per-step callbacks of the server loop.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace engine {

class Server;

using JobId = uint64_t;

// Deferred calls run in due-time order (ties: scheduling order) when their due game time
// has come; a call scheduled while the deferred pass runs waits for a later step, even
// with delay 0. Per-step callbacks run every step in registration order. Deferred calls
// live in memory only.
class Scheduler {
 public:
  explicit Scheduler(Server& server) : server_(server) {}

  // Runs fn once, delay seconds of game time from now (a negative or non-finite delay is
  // logged and taken as 0). Returns the job's id (ascending from 1).
  JobId defer(double delay, std::function<void()> fn);
  // Removes a job that has not run yet; false when it ran, was cancelled or never existed.
  bool cancel(JobId job);
  // A callback run every step with the step's dtime.
  void on_step(std::function<void(double dtime)> fn);

  // The server loop: the deferred pass (due calls at the current game time), then the
  // per-step callbacks.
  void run_deferred();
  void run_step_callbacks(double dtime);
  // Drops every deferred call (shutdown).
  void clear_deferred() { jobs_.clear(); }

  size_t pending_jobs() const { return jobs_.size(); }
  size_t step_callbacks() const { return step_fns_.size(); }

 private:
  struct Job {
    JobId id;
    std::function<void()> fn;
  };
  // (due time, id): ids grow with scheduling order, so ties run in scheduling order.
  using JobKey = std::pair<double, JobId>;

  Server& server_;
  JobId next_id_ = 1;
  std::map<JobKey, Job> jobs_;
  std::map<JobId, double> due_of_;                    // id -> due time, for cancel
  std::deque<std::function<void(double)>> step_fns_;  // stable while one runs
};

}  // namespace engine
