// Splits console input into lines as it arrives, in time linear in its length: a line
// longer than kMaxLine bytes is refused (reported once) and skipped up to its newline.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quarry {

class LineReader {
 public:
  static constexpr size_t kMaxLine = 64 * 1024;
  // Called with each whole line (without its newline); false stops the reading (quit):
  // the rest of the input is not read.
  using LineFn = std::function<bool(std::string_view line)>;
  // Called once for each line that is too long, with the bytes it had when refused.
  using TooLongFn = std::function<void(size_t bytes)>;

  LineReader(LineFn on_line, TooLongFn on_too_long)
      : on_line_(std::move(on_line)), on_too_long_(std::move(on_too_long)) {}

  // Adds bytes and runs the lines they complete. False once a line stopped the reading.
  bool feed(std::string_view bytes);
  // The end of the input: a partial last line still runs.
  void finish();
  bool stopped() const { return stopped_; }

 private:
  LineFn on_line_;
  TooLongFn on_too_long_;
  std::string buf_;
  size_t scanned_ = 0;     // buf_ holds no newline before this
  bool skipping_ = false;  // inside a refused line, up to its newline
  bool stopped_ = false;
};

}  // namespace quarry
