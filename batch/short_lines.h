// The fast reading of short whole lines, and the judge of a reader's texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "answering.h"
#include "common_text.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "reader_state.h"

// Internal to window_readings.cpp, its one includer, as were these
// definitions there: their compiled code is as it was.
namespace {

// The judge of the reader's texts, as its settings and plan have it.
template <typename Judge>
Judge judgeOf(const LineReader& reader) {
  if constexpr (std::is_same_v<Judge, DateTextJudge>) {
    return {};
  } else if constexpr (std::is_same_v<Judge, AlternativesJudge>) {
    return {reader.plan.formats.data(), reader.settings.formatCount};
  } else {
    return {&reader.plan.format};
  }
}

// ---- Whole lines ----

// The answers of whole lines as a fast reading stores them: each after its
// line in pair mode, and for no date its message. Kept in registers while
// the reading runs: the answers are written through a char pointer, which
// the compiler must assume could change the reader. (The answer texts are
// read where they lie, at a fixed place in the reader, which spares a
// register.)
template <bool pair, bool withDates>
struct LineAnswers {
  LineReader& reader;
  char* out;
  std::uint64_t lines;      // lines answered in the input so far
  std::uint64_t fitUntil;   // lines may be answered while lines < fitUntil
  std::size_t messagesFit;  // messages that surely fit

  explicit LineAnswers(LineReader& r)
      : reader(r),
        out(r.output.answers.end()),
        lines(r.counts.lines),
        // Without dates each answer is a word of the table.
        fitUntil(lines + answersThatFit(r, (pair ? windowSize : 0) +
                                               (withDates ? r.plan.recordAnswer : answerSlot))),
        messagesFit(messagesThatFit(r)) {}

  // Stores the answer of the line at `line`, passed on first in pair mode
  // in `blocks` blocks that hold it and some bytes after it; `after` lines
  // come between it and the last one counted, which pass() counts;
  // `common`: it is known to be the commonest text.
  [[gnu::always_inline]] void store(std::int32_t day, const char* line, std::size_t length,
                                    std::size_t blocks, bool crlf, std::size_t after,
                                    bool common = false) {
    if constexpr (pair) {
      if (blocks == 1) {
        copyBlocks<1>(out, line);
      } else {
        copyBlocks<windowSize / blockSize>(out, line);
      }
      out += length;
    }
    if constexpr (withDates) {
      out = putAnswerOfText<pair>(out, reader, line, length, day, crlf, common);
    } else {
      out = putAnswer<pair>(out, reader, day, crlf);
    }
    if (day == 0) {
      rejectText(reader, lines + after + 1, line, length);
      --messagesFit;
    }
  }

  // Counts `stored` lines stored since the last count.
  void pass(std::size_t stored) { lines += stored; }

  // Lines whose answers and messages surely fit, each of them no date or not.
  std::size_t fit() const { return std::min(fitUntil - lines, messagesFit); }

  // The reader takes what was stored: one record a line.
  void finish() {
    reader.counts.records += lines - reader.counts.lines;
    reader.counts.lines = lines;
    reader.output.answers.upTo(out);
  }
};

// Answers the lines that lie whole in [next, end), each shorter than a
// window with a window's bytes after its start, while they surely fit; a
// line is found and judged in one pass, and runs of the commonest lines four
// at a time. In pair mode each line is passed on before its answer. Returns
// where it stopped: at the end, at a line it leaves to the slow reading, or
// when the reader may be full.
template <bool pair, typename Judge, bool withDates>
[[gnu::noinline]] const char* answerShortLines(LineReader& reader, const char* next,
                                               const char* const end) {
  if (static_cast<std::size_t>(end - next) < windowSize) return next;
  // The last place a line may start: a window from there ends at `end`.
  const char* const lastStart = end - windowSize;
  const Judge judge = judgeOf<Judge>(reader);
  const CommonLayout& common = judge.common();
  const std::size_t maxLength = reader.settings.maxLength;
  const bool runsFit = common.size != 0 && common.size <= maxLength;
  const std::size_t runBytes = commonRunBytes(common);
  LineAnswers<pair, withDates> answers(reader);
  // Lines answered one at a time before the next look for a run.
  LookSchedule looks = reader.input.runLooks;
  while (next <= lastStart) {
    const std::size_t fit = answers.fit();
    if (fit == 0) break;
    // A run of lines of the commonest shape, judged off their bytes alone.
    if (looks.mayLook() && fit >= commonRun && static_cast<std::size_t>(end - next) >= runBytes &&
        runsFit) {
      const std::size_t lineSize = commonRunLineSize(next, common);
      // Under formats tried in turn the commonest text is the first's, and
      // a run is its own only where it gives each line a day.
      std::int32_t days[commonRun] = {};
      bool ownRun = lineSize != 0;
      if constexpr (std::is_same_v<Judge, AlternativesJudge>) {
        for (std::size_t i = 0; i < commonRun && ownRun; ++i) {
          days[i] = dayOfCommonText(next + i * lineSize, common);
          ownRun = days[i] != 0;
        }
      }
      if (ownRun) {
        // Four lines of one line end, whose answers lie at a fixed place.
        const auto run = [&](auto crlf) {
          for (std::size_t i = 0; i < commonRun; ++i) {
            if constexpr (std::is_same_v<Judge, AlternativesJudge>) {
              // Its answer is not written off the bytes of the plan's
              // commonest text, which formats tried in turn have none of.
              answers.store(days[i], next, common.size, 1, crlf, i, false);
            } else {
              answers.store(dayOfCommonText(next, common), next, common.size, 1, crlf, i, true);
            }
            next += lineSize;
          }
          answers.pass(commonRun);
        };
        if (pair && lineSize != common.size + 1) {
          run(std::true_type{});
        } else {
          run(std::false_type{});
        }
        looks.found();
        continue;
      }
      looks.foundNone();
    }
    // Then lines one at a time, up to the next look where runs may come
    // (the date texts' always may): counted down by one count alone, since
    // each surely fits.
    const bool looksForRuns = std::is_same_v<Judge, DateTextJudge> || runsFit;
    const std::size_t stretch =
        looksForRuns ? std::min<std::size_t>(fit, looks.linesBeforeLook()) : fit;
    std::size_t left = stretch;
    const auto take = [&](const WindowLine& line, std::size_t blocks) {
      answers.store(line.day, next, line.size - line.crlf, blocks, line.crlf, stretch - left);
      next += line.size + 1;
    };
    bool taken = false;
    do {
      taken = takeLineInWindow(next, judge, maxLength, take);
    } while (taken && --left != 0 && next <= lastStart);
    answers.pass(stretch - left);
    looks.pass(stretch - left);
    if (!taken) break;
  }
  reader.input.runLooks = looks;
  answers.finish();
  return next;
}

}  // namespace
