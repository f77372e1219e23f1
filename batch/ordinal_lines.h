// The fast reading of whole lines of ordinal dates: each line of the
// format's commonest ordinal text ("yyyy-jjj" under "%Y-%j") judged off its
// bytes, any other found and judged in its window as answerShortLines does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "answering.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "ordinal_readings.h"
#include "reader_state.h"
#include "short_lines.h"

// Internal to window_readings.cpp, its one includer.
namespace {

// How a reading of ordinal lines writes an answer: the answer texts of the
// days, or the four digits of the year as they are and what the output
// format writes after them (LineReader::afterYear).
enum class OrdinalAnswer : std::uint8_t { day, yearThenDate };

// Answers the line at `next` that is no commonest ordinal text, found and
// judged in its window as answerShortLines does, if it ends there: false
// where it does not. Kept out of the loop of the commonest texts, whose
// registers it would take.
template <bool pair, bool withDates>
[[gnu::noinline]] bool answerOtherLine(LineAnswers<pair, withDates>& answers, const char*& next,
                                       std::size_t maxLength) {
  using Judge = FormatJudge<GivenFormat>;
  const Judge judge = judgeOf<Judge>(answers.reader);
  const auto take = [&](const WindowLine& line, std::size_t blocks) {
    answers.store(line.day, next, line.size - line.crlf, blocks, line.crlf, 0);
    next += line.size + 1;
  };
  if (!takeLineInWindow(next, judge, maxLength, take)) return false;
  answers.pass(1);
  return true;
}

// The layouts known in advance, whose places are then constants: yyyy-jjj
// and yyyyjjj.
inline constexpr OrdinalLayout ordinalLayout = ordinalLayoutOf(formatOf("%Y-%j"));
inline constexpr OrdinalLayout compactOrdinalLayout = ordinalLayoutOf(formatOf("%Y%j"));

// Answers the lines that lie whole in [next, end), each shorter than a
// window with a window's bytes after its start, while they surely fit: a
// line of the plan's commonest ordinal text, ending in LF or CR LF, off its
// bytes, any other through the judge of the format. In pair mode each line
// is passed on before its answer. Returns where it stopped: at the end, at
// a line it leaves to the slow reading, or when the reader may be full.
// `known`: the plan's ordinal layout, where it is known in advance; else
// nullptr, and the plan's is read.
template <bool pair, OrdinalAnswer how, const OrdinalLayout* known>
[[gnu::noinline]] const char* answerOrdinalLines(LineReader& reader, const char* next,
                                                 const char* const end) {
  if (static_cast<std::size_t>(end - next) < windowSize) return next;
  // The last place a line may start: a window from there ends at `end`.
  const char* const lastStart = end - windowSize;
  const OrdinalLayout& layout = known != nullptr ? *known : reader.plan.ordinal;
  // Kept in registers: the answers are written through a char pointer,
  // which the compiler must assume could change the reader.
  const std::size_t size = layout.size;
  const std::size_t yearAt = layout.yearAt;
  const char delimiter = reader.settings.delimiter;
  const std::size_t maxLength = reader.settings.maxLength;
  constexpr bool withDates = how == OrdinalAnswer::yearThenDate;
  LineAnswers<pair, withDates> answers(reader);
  while (next <= lastStart) {
    const std::size_t fit = answers.fit();
    if (fit == 0) break;
    // The commonest texts while they come, up to the end of what surely
    // fits, counted down by one count.
    std::size_t left = fit;
    char* out = answers.out;
    do {
      const bool crlf = next[size] == '\r';
      if (!hasShape(next, layout.lineShapes[crlf])) break;
      bool leap = false;
      const std::int32_t day = dayOfOrdinalText(next, layout, leap);  // [0, 366]
      if constexpr (pair) {
        copyBlocks<1>(out, next);
        out += size;
      }
      if (how == OrdinalAnswer::day || day == 0) {
        out = putAnswer<pair>(out, reader, day, crlf);
      } else {
        // The year's four digits, from 1000 on, which %Y writes as they
        // are, and what follows them in the day's word.
        if constexpr (pair) *out++ = delimiter;
        std::memcpy(out, next + yearAt, commonYearDigits);
        out += commonYearDigits;
        const AnswerTexts& after = reader.afterYear[leap];
        const std::size_t index = answerIndex<pair>(static_cast<std::uint32_t>(day), crlf);
        std::memcpy(out, &after.words[index], answerSlot);
        out += after.sizes[index];
      }
      if (day == 0) {
        rejectText(reader, answers.lines + (fit - left) + 1, next, size);
        --answers.messagesFit;
      }
      next += size + 1 + crlf;
    } while (--left != 0 && next <= lastStart);
    answers.out = out;
    answers.pass(fit - left);
    // Then a line of another text, where one comes.
    if (left != 0 && next <= lastStart && !answerOtherLine(answers, next, maxLength)) break;
  }
  answers.finish();
  return next;
}

}  // namespace
