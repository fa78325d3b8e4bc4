/*
 * Buffers arriving bytes, hands each completed line to one callback and reports overlong ones to
 * another.
 */
#include "app/line_reader.h"

namespace quarry {

bool LineReader::feed(std::string_view bytes) {
  if (stopped_) return false;
  if (skipping_) {
    const size_t nl = bytes.find('\n');
    if (nl == std::string_view::npos) return true;
    skipping_ = false;
    bytes.remove_prefix(nl + 1);
  }
  buf_.append(bytes);
  size_t start = 0;
  while (!stopped_) {
    const size_t nl = buf_.find('\n', scanned_);
    if (nl == std::string::npos) {
      // The next call searches only the new bytes, which keeps long partial lines linear.
      scanned_ = buf_.size();
      if (buf_.size() - start > kMaxLine) {
        on_too_long_(buf_.size() - start);
        skipping_ = true;
        buf_.clear();
        scanned_ = 0;
        return true;
      }
      break;
    }
    if (nl - start > kMaxLine) {
      on_too_long_(nl - start);
    } else if (!on_line_(std::string_view(buf_).substr(start, nl - start))) {
      stopped_ = true;
    }
    start = nl + 1;
    scanned_ = start;
  }
  // What is left is at most one partial line of kMaxLine bytes and the new input.
  buf_.erase(0, start);
  // Shifts the mark along with the erased front: after "a\nbc", start is 2 and scanned_ goes from
  // 4 to 2.
  scanned_ -= std::min(scanned_, start);
  return !stopped_;
}

void LineReader::finish() {
  // A line being skipped was already reported when it was refused.
  if (stopped_ || skipping_ || buf_.empty()) return;
  const std::string last = std::move(buf_);
  buf_.clear();
  scanned_ = 0;
  if (!on_line_(last)) stopped_ = true;
}

}  // namespace quarry
