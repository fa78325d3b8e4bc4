#include "engine/server/scheduler.h"

#include <cmath>

#include "engine/server/server.h"

namespace engine {

JobId Scheduler::defer(double delay, std::function<void()> fn) {
  if (!std::isfinite(delay) || delay < 0) {
    server_.engine_log(LogLevel::Warning, "defer: bad delay, running in the next step");
    delay = 0;
  }
  JobId id = next_id_++;
  double due = server_.clock().game_time_precise() + delay;
  jobs_.emplace(JobKey{due, id}, Job{id, std::move(fn)});
  due_of_.emplace(id, due);
  return id;
}

bool Scheduler::cancel(JobId job) {
  auto it = due_of_.find(job);
  if (it == due_of_.end()) return false;
  jobs_.erase(JobKey{it->second, job});
  due_of_.erase(it);
  return true;
}

void Scheduler::on_step(std::function<void(double dtime)> fn) {
  if (fn) step_fns_.push_back(std::move(fn));
}

void Scheduler::run_deferred() {
  const double now = server_.clock().game_time_precise();
  // Jobs scheduled from here on have ids >= limit and wait for a later pass.
  const JobId limit = next_id_;
  std::vector<JobKey> due;
  for (const auto& [key, job] : jobs_) {
    if (key.first > now) break;
    if (key.second < limit) due.push_back(key);
  }
  for (const JobKey& key : due) {
    auto it = jobs_.find(key);
    if (it == jobs_.end()) continue;  // cancelled by an earlier call of this pass
    std::function<void()> fn = std::move(it->second.fn);
    jobs_.erase(it);
    due_of_.erase(key.second);
    if (fn) fn();
  }
}

void Scheduler::run_step_callbacks(double dtime) {
  // Callbacks registered during the pass first run in the next step.
  const size_t n = step_fns_.size();
  for (size_t i = 0; i < n; ++i) step_fns_[i](dtime);
}

}  // namespace engine
