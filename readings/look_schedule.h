// The one schedule of the fast readings' looks at the bytes at hand: the
// filter's, for lines and for records, and the library's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// When a fast reading looks again after looks that found nothing it could
// take: it waits 1, 3, 7, ... up to mostBetweenLooks records or lines after
// each look in a row that found nothing, and looks at once after one that
// found something.
inline constexpr std::uint32_t mostBetweenLooks = 63;
struct LookSchedule {
  std::uint32_t waitLeft = 0;  // records or lines still to read another way; 0: look now
  std::uint32_t wait = 0;      // the last wait: 0 after a look that found something,
                               // else 2^k - 1 <= mostBetweenLooks; waitLeft <= wait

  bool mayLook() const { return waitLeft == 0; }
  // Records or lines to read another way before the next look, at least one.
  std::uint32_t linesBeforeLook() const { return waitLeft != 0 ? waitLeft : 1; }
  // One record or line read another way.
  void passOne() { waitLeft -= waitLeft != 0; }
  // `lines` of them, at most linesBeforeLook().
  void pass(std::size_t lines) {
    waitLeft -= std::min(waitLeft, static_cast<std::uint32_t>(lines));
  }
  // A look found nothing: wait twice as long as the last time, and one more.
  void foundNone() {
    wait = 2 * wait + 1 < mostBetweenLooks ? 2 * wait + 1 : mostBetweenLooks;
    waitLeft = wait;
  }
  // A look found something: the next look after a miss comes at once.
  void found() { wait = 0; }
};
