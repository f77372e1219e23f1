// What several test files expect alike: the words of the reasons and of the
// programs' own texts, written out by hand, and the message for a record
// that is no date.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline const std::string notTheForm = "not of the form mm/dd/year, with two-digit month and day";
inline const std::string yearNotDigits = "the year is not digits after an optional minus";
inline const std::string emptyLine = "an empty line";
inline const std::string emptyField = "an empty field";
inline const std::string tooLong = "longer than 131071 bytes";
inline const std::string quotesOpen = "quotes still open at the end of the input";

// The proofs over whole domains check every proofStride-th case: all of
// them where the build sets no stride (the optimized build of the proofs),
// a part where it does (the sanitized suite, in which they are slow).
#ifndef ORDIVEX_PROOF_STRIDE
#define ORDIVEX_PROOF_STRIDE 1
#endif
inline constexpr std::size_t proofStride = ORDIVEX_PROOF_STRIDE;

// The one-date program's answer to anything that is no date.
inline const std::string usageText = "\nUsage: ordivex mm/dd/[year]\n";

// The line after a wrong command line of the batch filter.
inline const std::string tryHelp = "Try 'ordivex-batch --help' for more information.\n";

// The message for a record of the input `name` that starts on `line` and is
// no date; `shown` is its text as the message shows it, quotes included.
inline std::string notADate(const std::string& name, std::uint64_t line, const std::string& shown,
                            const std::string& reason) {
  return "ordivex-batch: " + name + ":" + std::to_string(line) + ": not a date: " + shown + " (" +
         reason + ")\n";
}

// `text` `times` times over.
inline std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}
