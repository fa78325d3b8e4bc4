// Who installed a replaceable default (the drop handler, the protection check, the eat
// procedure ...): the package loading at the time, or "engine" for the platform's own.
#pragma once

#include <string>

namespace engine {

class Logger;

class SlotOwner {
 public:
  explicit SlotOwner(std::string slot) : slot_(std::move(slot)) {}

  // The package `package` ("" outside any package: the engine) has put its function in
  // the slot; when it replaced one, logs at verbose level
  // "[engine] <slot> of <old owner> replaced by <new owner>".
  void replace(Logger& log, const std::string& package);
  // The slot was emptied: nobody owns it.
  void clear() { owner_.clear(); }
  // "" while the slot is empty.
  const std::string& owner() const { return owner_; }

 private:
  std::string slot_;
  std::string owner_;
};

}  // namespace engine
