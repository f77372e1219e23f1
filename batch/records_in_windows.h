// Records found where they lie, off the masks of a record window: where a
// record that lies whole in the window ends, and where the text of its date
// lies, for the fast readings of records (window_readings.cpp). A record is
// found only where reading its bytes one by one, as the slow reading does,
// finds the same; any other is left to the slow reading.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_classes.h"
#include "common_text.h"
#include "lines_in_windows.h"

// The place of the lowest bit set in `bits` (not 0), as an index: no
// sign to extend. 0b1000 -> 3
inline std::size_t lowestBit(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// A record window is read only where this many bytes follow its start: the
// window, and a text window from any byte of it.
inline constexpr std::size_t recordBytesNeeded = recordWindowSize + windowSize;

// Where a record that lies whole in a window has its end and its date.
struct RecordInWindow {
  bool found = false;    // false: the slow reading must take the record
  std::size_t lf = 0;    // where its LF is
  std::size_t size = 0;  // its bytes less the LF, and less a CR before it
  bool crlf = false;     // a CR came before its LF
  std::size_t from = 0;  // where the text of its date starts
  std::size_t to = 0;    // and ends
};

// The bits from `from` up to `to`, `to` not included (to < 64).
constexpr std::uint64_t bitsFrom(std::size_t from, std::size_t to) {
  return ((std::uint64_t{1} << to) - 1) & ~((std::uint64_t{1} << from) - 1);
}

// Finds the record whose masks are `masks` (those of a window at `bytes`)
// and field `wanted` in it: a record of one line shorter than the window,
// whose field holds no quote but those around it. With quotes, a record is
// found only where reading the masks, where every quote opens or closes
// quotes, gives what reading byte by byte gives: where every quote that
// opens quotes starts a field or follows a closing one (""). Then each
// quote is taken the same way by both, by induction over the quotes, and so
// is each delimiter and LF (a quote after a closing one and other bytes is a
// byte of the field when read byte by byte, but opens quotes off the masks,
// which is why it is no record of this kind). Any other record, and one
// with fewer fields than `wanted`, is left to the slow reading.
template <bool csv>
[[gnu::always_inline]] inline RecordInWindow recordInMasks(const RecordMasks& masks,
                                                           const char* bytes,
                                                           std::uint64_t wanted) {
  RecordInWindow record;
  // No end here: the slow reading takes the record.
  if (masks.lf == 0) return record;
  const std::uint64_t endBit = masks.lf & (0 - masks.lf);
  const std::uint64_t before = endBit - 1;  // the bytes before the first LF
  // The quotes before it: most records have none, and then nothing of them
  // is checked. Those of the records after it are not read.
  const std::uint64_t quotes = csv ? masks.quote & before : 0;
  // Inside quotes: from an opening quote up to its closing one.
  const std::uint64_t inside = csv && quotes != 0 ? insideQuotes(quotes) : 0;
  // The first LF inside quotes (after an odd number of them): the record
  // goes on past it, which the slow reading counts.
  if ((inside & endBit) != 0) return record;
  record.lf = lowestBit(masks.lf);  // [0, 63]
  record.crlf = endsInCr(bytes, record.lf);
  record.size = record.lf - record.crlf;
  std::uint64_t fieldEnds = masks.delimiter & ~inside & before;
  if (csv && quotes != 0) {
    const std::uint64_t opening = quotes & inside;
    const std::uint64_t mayOpen = (fieldEnds | (quotes & ~inside)) << 1 | 1;
    if ((opening & ~mayOpen) != 0) return record;
  }
  // The field starts after the end of the one before it: the ends of the
  // fields before that one are dropped, until none is left (a window holds
  // 64 at most, whatever field is wanted), then it is taken, where there
  // is one.
  for (std::uint64_t field = 2; field < wanted && fieldEnds != 0; ++field) {
    fieldEnds &= fieldEnds - 1;
  }
  if (wanted > 1) {
    if (fieldEnds == 0) return record;
    record.from = lowestBit(fieldEnds) + 1;
    fieldEnds &= fieldEnds - 1;
  }
  record.to = fieldEnds != 0 ? lowestBit(fieldEnds) : record.size;
  if (csv && quotes != 0) {
    // A field in quotes: its text lies between them, unless a quote
    // doubled inside makes it other than its bytes.
    if (record.from < record.to && bytes[record.from] == '"') {
      if (record.to - record.from < 2 || bytes[record.to - 1] != '"' ||
          (masks.quote & bitsFrom(record.from + 1, record.to - 1)) != 0) {
        return record;
      }
      ++record.from;
      --record.to;
    }
  }
  record.found = true;
  return record;
}

// Where the record that starts at `bytes` (recordBytesNeeded readable) ends,
// when it starts with a first field of the commonest text of `common` and
// the delimiter (ReadingPlan::dateFieldShape): its end is its first LF,
// found off the masks of LFs and quotes alone, where an even number of
// quotes comes before that LF (an odd number puts the LF inside quotes,
// which the slow reading counts). Only the quotes before it are read, so
// that those of the records after it cost nothing. They are walked from
// each opening one to its closing one, over "" inside; it is a record of
// this kind only where each quote that opens quotes starts a field, which
// makes the walk read it as byte by byte.
// ("03/01/2000,\"a\nb\",1\n", ',') -> no such record (a LF inside quotes)
template <bool csv, typename Isa = Simd>
[[gnu::always_inline]] inline RecordInWindow findRecordAfterDate(const char* bytes, char delimiter,
                                                                 const CommonLayout& common) {
  RecordInWindow record;
  // Three blocks hold most such records; the fourth is read only where they
  // hold no LF, unless the machine makes the masks of four at once.
  constexpr unsigned firstBlocks = Isa::masksFourAtOnce ? 4 : 3;
  constexpr RecordClasses classes =
      csv ? RecordClasses::lineEndsAndQuotes : RecordClasses::lineEnds;
  RecordMasks masks;
  if constexpr (Isa::masksFourAtOnce) {
    masks = classifyRecord<Isa>(bytes, delimiter, classes);
  } else {
    classifyRecordBlocks<Isa>(masks, bytes, delimiter, classes, 0, firstBlocks);
    if (masks.lf == 0) {
      classifyRecordBlocks<Isa>(masks, bytes, delimiter, classes, firstBlocks,
                                recordWindowSize / blockSize);
    }
  }
  if (masks.lf == 0) return record;
  record.lf = lowestBit(masks.lf);
  if constexpr (csv) {
    const std::uint64_t quotes = masks.quote & ((masks.lf & (0 - masks.lf)) - 1);
    const std::uint64_t rest = quotes & (quotes - 1);  // all but the first
    if ((rest & (rest - 1)) == 0) {
      // Two quotes at most, as in most records: none, or a field in quotes,
      // whose opening quote must start it (the date's field has none).
      if (quotes != 0 && (rest == 0 || bytes[lowestBit(quotes) - 1] != delimiter)) return record;
    } else {
      const std::uint64_t inside = prefixXor(quotes);
      if ((inside >> record.lf & 1) != 0) return record;  // an odd number
      // Each quote that opens quotes must start a field or follow a
      // closing one.
      const std::uint64_t closing = quotes & ~inside;
      for (std::uint64_t opening = quotes & inside; opening != 0; opening &= opening - 1) {
        const auto at = lowestBit(opening);
        if (bytes[at - 1] != delimiter && (closing >> (at - 1) & 1) == 0) return record;
      }
    }
  }
  record.crlf = endsInCr<false>(bytes, record.lf);  // past the date
  record.size = record.lf - record.crlf;
  record.to = common.size;
  record.found = true;
  return record;
}
