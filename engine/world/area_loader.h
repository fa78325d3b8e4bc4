// Area loading requests worked a few sections per step, with outcome callbacks.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/geometry.h"

namespace engine {

class Server;

// What became of one requested section (the numbers are part of the contract).
enum class AreaOutcome : int {
  Cancelled = 0,   // the server shut down before the section's turn
  Errored = 1,     // outside the limits, an unreadable record, or generation failed
  FromMemory = 2,  // it was loaded already
  FromDisk = 3,    // it was loaded from the map database
  Generated = 4,   // its chunk was generated
};

// Called once per section; `remaining` counts the request's sections still to come (0 at
// the last call).
using AreaCallback = std::function<void(v3i section, AreaOutcome outcome, int64_t remaining)>;

class AreaLoader {
 public:
  // The most sections one step works, and the most one request may cover.
  static constexpr int kSectionsPerStep = 16;
  static constexpr int64_t kMaxRequestSections = 1'048'576;

  explicit AreaLoader(Server& server);
  ~AreaLoader();
  AreaLoader(const AreaLoader&) = delete;
  AreaLoader& operator=(const AreaLoader&) = delete;

  // Queues every section of the cell box p1-p2 (any corner order) in (z, y, x) order behind
  // the earlier requests. False (logged, no callback) for a box of more than
  // kMaxRequestSections sections.
  bool request_area(v3i p1, v3i p2, AreaCallback callback = {});
  // Works at most kSectionsPerStep queued sections, first in first out: a loaded section is
  // done from memory, a stored one is loaded, a never-generated one has its chunk generated
  // through the map's generator. Requests made by the callbacks wait for later steps.
  void step();
  // Every queued section gets CANCELLED, in queue order (the server's shutdown).
  void cancel_all();
  // Sections still queued.
  int64_t queued() const;

  // The same work done at once for the box (tests, fixtures), queue untouched; true when
  // every section is ready (none ERRORED).
  bool prepare_area_now(v3i p1, v3i p2, const AreaCallback& callback = {});
  // Loads the stored sections of the box at once; never-generated ones stay so. True when
  // none of its stored sections was unreadable.
  bool load_area_now(v3i p1, v3i p2);

 private:
  struct Request;
  // The sections of a cell box, or absent (logged) when there are too many.
  std::optional<std::pair<v3i, v3i>> section_box(const char* what, v3i p1, v3i p2) const;
  AreaOutcome work(v3i section);
  void report(const AreaCallback& callback, v3i section, AreaOutcome outcome, int64_t remaining);

  Server& server_;
  std::deque<std::shared_ptr<Request>> queue_;
  bool stepping_ = false;
};

}  // namespace engine
