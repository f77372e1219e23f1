// Why a line is no date, in words for someone who never read the manual.
#pragma once

#include <cstddef>
#include <string_view>

// The most bytes a reason takes.
inline constexpr std::size_t longestReason = 112;

// Appends why `text`, which dayOfText rejects, is no date, and returns the
// end. The reason is found by the validators themselves, field by field in
// the order they judge them, so it names the first rule the text breaks:
// "02/29/-4" -> "-4 is not a leap year: February has 28 days; before year 1
// the leap years are -1, -5, -9, ...", "13/01/2000" -> "there is no month 13"
char* putReason(char* out, std::string_view text);
