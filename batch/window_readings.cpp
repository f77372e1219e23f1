#include "window_readings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "answering.h"
#include "common_text.h"
#include "format_readings.h"
#include "lines_in_windows.h"
#include "ordinal_lines.h"
#include "records_in_windows.h"
#include "short_lines.h"
#include "slow_reading.h"

namespace {

// ---- Records with fields ----

// The line of the next record, where a fast reading of records has
// answered `answered` records since the reader's counts were last brought
// up to date, each of one line.
inline std::uint64_t lineOfNext(const LineReader& reader, std::size_t answered) {
  return reader.counts.lines + answered + 1;
}

// Whether the text of a date field that lies at `text` in the record at
// `record`, and gives no day, stands for no value, as the slow reading
// judges it: one of the --null texts that is not too long, and with CSV the
// empty one only where it was not quoted: where it starts the record, or
// no quote comes right before it (the text of a field starts after its
// delimiter, or after its opening quote). Rare: no day is the exception.
inline bool isNullText(const LineReader& reader, const char* record, std::string_view text) {
  const ReaderSettings& settings = reader.settings;
  if (settings.nulls.empty() || text.size() > settings.maxLength) return false;
  const bool bareEmpty = !settings.csv || text.data() == record || text.data()[-1] != '"';
  return isNull(settings, text, bareEmpty);
}

// Rejects the text of a date field at `text` in the record at `record`,
// which gives no day, at line `line`, unless it stands for no value:
// whether it did. Kept out of the loops, since it is rare there.
[[gnu::noinline, gnu::cold]] bool rejectUnlessNull(LineReader& reader, std::uint64_t line,
                                                   const char* record, std::string_view text) {
  if (isNullText(reader, record, text)) return false;
  rejectText(reader, line, text.data(), text.size());
  return true;
}

// After a fast reading of records in windows: counts the `answered`
// records, one a line, marks the answers up to `out` as written, and, where
// it answered any, lets the fast reading look again at once after the next
// record it cannot take.
void finishRecordsInWindows(LineReader& reader, std::size_t answered, const char* out) {
  if (answered != 0) reader.input.recordLooks.found();
  reader.counts.records += answered;
  reader.counts.lines += answered;
  reader.output.answers.upTo(out);
}

// Records answered in stretches between two looks at the rooms: each
// stretch as many as surely fit, answers and messages alike, counted down by
// one count, with no test of the rooms at each record.
struct Stretches {
  std::size_t answered = 0;  // in the stretches before this one
  std::size_t size = 0;      // of this one
  std::size_t left = 0;      // of this one, still to answer; [0, size]

  // Starts the next stretch once the last one is done (left == 0), where
  // `fits` answers in all and `messagesFit` more messages surely fit; false
  // where no record fits.
  bool start(std::size_t fits, std::size_t messagesFit) {
    answered += size;
    size = left = std::min(fits - answered, messagesFit);
    return size != 0;
  }
  // Records answered before the next one.
  std::size_t before() const { return answered + size - left; }
  // One more answered; false at the end of the stretch.
  bool next() { return --left != 0; }
  // Stops, in a stretch or after one; the records answered in all.
  std::size_t stop() { return answered += size - left; }
};

// The most bytes a step passes on for a record in pair mode: a record
// window, unless the step says more.
template <typename Step>
constexpr std::size_t mostPassedOn() {
  if constexpr (requires { Step::mostPassedOn; }) {
    return Step::mostPassedOn;
  } else {
    return recordWindowSize;
  }
}

// The one skeleton of the fast readings of records: answers the records
// that lie whole in windows of [next, end) while they surely fit, in
// stretches. `step` is what one reading does with one record: whether it
// takes a record that starts here (takes), where the record ends and its
// date lies, off the masks of its window (find; not found: the slow reading
// takes it), the day of that date (dayOf) and the text a message shows
// (textOf), and in pair mode the copy of the record and bytes after it
// (passOn), which comes before its answer.
// Returns where it stopped: at the end, at a record it leaves to another
// reading, or when the reader may be full.
template <bool pair, typename Step>
[[gnu::always_inline]] inline const char* answerRecords(LineReader& reader, const char* next,
                                                        const char* const end) {
  if (static_cast<std::size_t>(end - next) < recordBytesNeeded) return next;
  const char* const last = end - recordBytesNeeded;  // the last record start read here
  char* out = reader.output.answers.end();
  const std::size_t fits =
      answersThatFit(reader, pair ? mostPassedOn<Step>() + answerSlot : answerSlot);
  std::size_t messagesFit = messagesThatFit(reader);
  const Step step(reader);
  Stretches stretches;
  bool taken = true;
  while (taken && stretches.start(fits, messagesFit)) {
    do {
      taken = next <= last && step.takes(next);
      if (!taken) break;
      const RecordInWindow record = step.find(next);
      if (!record.found) {
        reader.input.recordLooks.foundNone();
        taken = false;
        break;
      }
      if constexpr (pair) {
        step.passOn(out, next, record.size);
        out += record.size;
      }
      const std::int32_t day = step.dayOf(next, record);  // [0, 366]
      out = putAnswer<pair>(out, reader, day, record.crlf);
      if (day == 0) {
        const std::string_view text = step.textOf(next, record);
        messagesFit -= rejectUnlessNull(reader, lineOfNext(reader, stretches.before()), next, text);
      }
      next += record.lf + 1;
    } while (stretches.next());
  }
  finishRecordsInWindows(reader, stretches.stop(), out);
  return next;
}

// Where the records of a plan hold the commonest text in a place that a
// reading of records reads it off its bytes: nowhere; in the first field,
// the whole record then found after it (RecordAfterDate); or in a field
// after the first, found off the masks of the record's window as any other
// and judged off its bytes where it has the commonest shape (ShortRecord).
enum class CommonDates : std::uint8_t { nowhere, first, inField };

// The step of short records, the date in a field: each record found and
// its field located off one window's masks, and its text judged where it
// lies. Where the commonest dates come `first`, each record that starts
// with a date of the commonest shape and the delimiter is left to the
// reading of those; where they come `inField`, a text of the commonest
// shape is judged off its bytes, and any other by the judge.
template <bool csv, typename Judge, CommonDates where, typename Isa>
struct ShortRecord {
  static constexpr bool datesFirst = where == CommonDates::first;
  Judge judge;
  std::uint64_t wanted;  // the field of the date
  char delimiter;
  std::size_t maxLength;
  const LineShape& dateFieldShape;

  explicit ShortRecord(const LineReader& reader)
      : judge(judgeOf<Judge>(reader)),
        wanted(reader.plan.field),
        delimiter(reader.settings.delimiter),
        maxLength(reader.settings.maxLength),
        dateFieldShape(reader.plan.dateFieldShape) {}

  [[gnu::always_inline]] bool takes(const char* bytes) const {
    return !(datesFirst && hasShape<Isa>(bytes, dateFieldShape));
  }
  // After the first field, two blocks hold most records: the other two are
  // classified only where those hold no LF. The masks past the first LF
  // are not read, and a record whose first LF is inside quotes is none
  // found off the masks either way.
  [[gnu::always_inline]] RecordInWindow find(const char* bytes) const {
    constexpr RecordClasses classes =
        csv ? RecordClasses::everything : RecordClasses::lineEndsAndDelimiters;
    if constexpr (where == CommonDates::inField && !Isa::masksFourAtOnce) {
      constexpr unsigned blocks = recordWindowSize / blockSize;
      RecordMasks masks;
      classifyRecordBlocks<Isa>(masks, bytes, delimiter, classes, 0, blocks / 2);
      if (masks.lf == 0) {
        classifyRecordBlocks<Isa>(masks, bytes, delimiter, classes, blocks / 2, blocks);
      }
      return recordInMasks<csv>(masks, bytes, wanted);
    }
    return recordInMasks<csv>(classifyRecord<Isa>(bytes, delimiter, classes), bytes, wanted);
  }
  // The test for the commonest text only in a field after the first: field
  // 1 of that shape has a reading of its own, and on a column of mixed
  // shapes the test would be a branch that mostly fails to be foreseen.
  // (The field's bytes hold no delimiter, so a text of that shape and size
  // is the commonest text, whatever the delimiter.)
  [[gnu::always_inline]] std::int32_t dayOf(const char* bytes, const RecordInWindow& record) const {
    const char* const text = bytes + record.from;
    const std::size_t length = record.to - record.from;
    if (length > maxLength) return 0;
    if constexpr (where == CommonDates::inField) {
      const CommonLayout& common = judge.common();
      if (length == common.size && hasShape<Isa>(text, common.textShape)) {
        return dayOfCommonText(text, common);
      }
    }
    return judge.template dayOf<false>(text, length, [text] { return classifyWindow(text); });
  }
  [[gnu::always_inline]] static void passOn(char* out, const char* bytes, std::size_t) {
    copyRecordWindow<Isa>(out, bytes);
  }
  [[gnu::always_inline]] static std::string_view textOf(const char* bytes,
                                                        const RecordInWindow& record) {
    return {bytes + record.from, record.to - record.from};
  }
};

// The step of records that start with a date of the commonest shape and the
// delimiter: their days read off those bytes and their ends found off the
// masks of LFs and quotes alone; it takes no other record.
template <bool csv, typename Judge, typename Isa>
struct RecordAfterDate {
  Judge judge;
  char delimiter;
  LineShape shape;  // ReadingPlan::dateFieldShape, kept in registers

  explicit RecordAfterDate(const LineReader& reader)
      : judge(judgeOf<Judge>(reader)),
        delimiter(reader.settings.delimiter),
        shape(reader.plan.dateFieldShape) {}

  [[gnu::always_inline]] bool takes(const char* bytes) const { return hasShape<Isa>(bytes, shape); }
  [[gnu::always_inline]] RecordInWindow find(const char* bytes) const {
    return findRecordAfterDate<csv, Isa>(bytes, delimiter, judge.common());
  }
  [[gnu::always_inline]] std::int32_t dayOf(const char* bytes, const RecordInWindow&) const {
    return dayOfCommonText(bytes, judge.common());
  }
  [[gnu::always_inline]] std::string_view textOf(const char* bytes, const RecordInWindow&) const {
    return {bytes, judge.common().size};
  }
  // Three blocks hold most such records, and a fourth the rest; where the
  // machine copies a whole window at once, it does so.
  [[gnu::always_inline]] static void passOn(char* out, const char* bytes, std::size_t size) {
    if constexpr (requires { Isa::copyWindow(out, bytes); }) {
      Isa::copyWindow(out, bytes);
    } else {
      copyBlocks<3, Isa>(out, bytes);
      if (size > 3 * blockSize) copyBlocks<1, Isa>(out + 3 * blockSize, bytes + 3 * blockSize);
    }
  }
};

// The step of records whose first field is one of the common shapes of the
// format's timestamps (StampLayouts), without quotes: the field found off
// the delimiters of its window and judged off its bytes, the record's end
// off its LFs, as far as the bytes that a record start surely has readable
// (a log's line of about 80 bytes); it takes no other record.
template <typename Isa>
struct RecordAfterStamp {
  static constexpr std::size_t mostPassedOn = recordBytesNeeded;
  FormatJudge<GivenFormat> judge;
  const StampLayouts& stamps;
  char delimiter;
  bool inUtc;
  std::size_t maxLength;

  explicit RecordAfterStamp(const LineReader& reader)
      : judge(judgeOf<FormatJudge<GivenFormat>>(reader)),
        stamps(*reader.plan.format.stamps),
        delimiter(reader.settings.delimiter),
        inUtc(reader.plan.format.format->inUtc),
        maxLength(reader.settings.maxLength) {}

  // Where the first delimiter lies in the window at `bytes`; windowSize - 1
  // where none does, which no timestamp's end is.
  [[gnu::always_inline]] std::size_t firstDelimiter(const char* bytes) const {
    static_assert(longestStamp < windowSize - 1);
    const std::uint32_t delimiters =
        Isa::toMask(Isa::equal(Isa::load(bytes), delimiter)) |
        Isa::toMask(Isa::equal(Isa::load(bytes + blockSize), delimiter)) << blockSize;
    return static_cast<std::size_t>(std::countr_zero(delimiters | 1u << (windowSize - 1)));
  }
  [[gnu::always_inline]] bool takes(const char* bytes) const {
    const std::size_t size = firstDelimiter(bytes);
    return size <= maxLength && stampLayoutOf<Isa>(bytes, size, stamps) != nullptr;
  }
  // The record's first LF after its first field: no LF lies in a timestamp.
  [[gnu::always_inline]] RecordInWindow find(const char* bytes) const {
    RecordInWindow record;
    constexpr std::size_t blocks = recordBytesNeeded / blockSize;
    for (std::size_t i = 0; i < blocks; ++i) {
      const std::uint32_t lfs = Isa::toMask(Isa::equal(Isa::load(bytes + i * blockSize), '\n'));
      if (lfs != 0) {
        record.found = true;
        record.lf = i * blockSize + static_cast<std::size_t>(std::countr_zero(lfs));
        record.crlf = endsInCr<false>(bytes, record.lf);
        record.size = record.lf - record.crlf;
        record.to = firstDelimiter(bytes);
        return record;
      }
    }
    return record;
  }
  // Its day off its bytes; where its values are left to the long way, as
  // the judge gives it.
  [[gnu::always_inline]] std::int32_t dayOf(const char* bytes, const RecordInWindow& record) const {
    const std::size_t size = record.to;
    const std::int32_t day = dayOfStamp(bytes, stamps.layouts[stamps.ofSize[size] - 1u], inUtc);
    if (day >= 0) return day;
    return judge.template dayOf<false>(bytes, size, [bytes] { return classifyWindow(bytes); });
  }
  [[gnu::always_inline]] static std::string_view textOf(const char* bytes,
                                                        const RecordInWindow& record) {
    return {bytes, record.to};
  }
  // The record's bytes, in whole blocks.
  [[gnu::always_inline]] static void passOn(char* out, const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at < size; at += blockSize) {
      Isa::store(out + at, Isa::load(bytes + at));
    }
  }
};

// The two readings of records, each the skeleton filled with its step,
// over the primitives of `Isa`.
template <bool csv, bool pair, typename Judge, CommonDates where, typename Isa>
[[gnu::noinline]] const char* answerShortRecords(LineReader& reader, const char* next,
                                                 const char* const end) {
  return answerRecords<pair, ShortRecord<csv, Judge, where, Isa>>(reader, next, end);
}
template <bool csv, bool pair, typename Judge, typename Isa>
[[gnu::noinline]] const char* answerRecordsAfterDates(LineReader& reader, const char* next,
                                                      const char* const end) {
  return answerRecords<pair, RecordAfterDate<csv, Judge, Isa>>(reader, next, end);
}

#if defined(ORDIVEX_AVX2)
// The same over AVX2's, compiled for AVX2: taken only where the processor
// has it.
template <bool csv, bool pair, typename Judge, CommonDates where>
[[gnu::noinline, gnu::target("avx2")]] const char* answerShortRecordsAvx2(LineReader& reader,
                                                                          const char* next,
                                                                          const char* const end) {
  return answerRecords<pair, ShortRecord<csv, Judge, where, Avx2>>(reader, next, end);
}
template <bool csv, bool pair, typename Judge>
[[gnu::noinline, gnu::target("avx2")]] const char* answerRecordsAfterDatesAvx2(
    LineReader& reader, const char* next, const char* const end) {
  return answerRecords<pair, RecordAfterDate<csv, Judge, Avx2>>(reader, next, end);
}
#endif

// The readings of records over `Isa`'s primitives.
template <bool csv, bool pair, typename Judge, CommonDates where, typename Isa>
const char* answerShortRecordsOver(LineReader& reader, const char* next, const char* end) {
#if defined(ORDIVEX_AVX2)
  if constexpr (std::is_same_v<Isa, Avx2>) {
    return answerShortRecordsAvx2<csv, pair, Judge, where>(reader, next, end);
  }
#endif
  return answerShortRecords<csv, pair, Judge, where, Isa>(reader, next, end);
}
template <bool csv, bool pair, typename Judge, typename Isa>
const char* answerRecordsAfterDatesOver(LineReader& reader, const char* next, const char* end) {
#if defined(ORDIVEX_AVX2)
  if constexpr (std::is_same_v<Isa, Avx2>) {
    return answerRecordsAfterDatesAvx2<csv, pair, Judge>(reader, next, end);
  }
#endif
  return answerRecordsAfterDates<csv, pair, Judge, Isa>(reader, next, end);
}

// The fast reading of records: after records it could not take it leaves
// some to the slow reading (LookSchedule); each record that starts with the
// commonest text goes to the reading of those where the commonest dates
// come first, any other to the reading of short records.
template <bool csv, bool pair, typename Judge, CommonDates where, typename Isa>
const char* answerRecordsInWindows(LineReader& reader, const char* next, const char* end) {
  constexpr bool datesFirst = where == CommonDates::first;
  LookSchedule& looks = reader.input.recordLooks;
  if (!looks.mayLook()) {
    looks.passOne();
    return next;
  }
  if (datesFirst && static_cast<std::size_t>(end - next) >= recordBytesNeeded &&
      hasShape(next, reader.plan.dateFieldShape)) {
    return answerRecordsAfterDatesOver<csv, pair, Judge, Isa>(reader, next, end);
  }
  return answerShortRecordsOver<csv, pair, Judge, where, Isa>(reader, next, end);
}

// The reading of records that start with a timestamp of a common shape
// and the delimiter, any other record going to the reading of short records.
template <bool pair>
[[gnu::noinline]] const char* answerRecordsAfterStamps(LineReader& reader, const char* next,
                                                       const char* const end) {
  return answerRecords<pair, RecordAfterStamp<Simd>>(reader, next, end);
}
template <bool pair>
const char* answerStampsOrShortRecords(LineReader& reader, const char* next, const char* end) {
  LookSchedule& looks = reader.input.recordLooks;
  if (!looks.mayLook()) {
    looks.passOne();
    return next;
  }
  if (static_cast<std::size_t>(end - next) >= recordBytesNeeded &&
      RecordAfterStamp<Simd>(reader).takes(next)) {
    return answerRecordsAfterStamps<pair>(reader, next, end);
  }
  return answerShortRecordsOver<false, pair, FormatJudge<GivenFormat>, CommonDates::nowhere, Simd>(
      reader, next, end);
}

// The readings of records for each choice of where the commonest dates
// come: [where].
template <bool csv, bool pair, typename Judge, typename Isa>
inline constexpr WindowReading recordsByWhere[3] = {
    answerRecordsInWindows<csv, pair, Judge, CommonDates::nowhere, Isa>,
    answerRecordsInWindows<csv, pair, Judge, CommonDates::first, Isa>,
    answerRecordsInWindows<csv, pair, Judge, CommonDates::inField, Isa>};

// The readings of records over each instruction set: [csv][pair][where].
template <typename Judge, typename Isa>
inline constexpr const WindowReading* recordsOver[2][2] = {
    {recordsByWhere<false, false, Judge, Isa>, recordsByWhere<false, true, Judge, Isa>},
    {recordsByWhere<true, false, Judge, Isa>, recordsByWhere<true, true, Judge, Isa>}};

#if defined(ORDIVEX_AVX2)
// Whether the readings of records take AVX2: where the processor has it,
// unless ORDIVEX_NO_AVX2 is set in the environment. Decided once, at start.
bool recordsWithAvx2 = hasAvx2() && std::getenv("ORDIVEX_NO_AVX2") == nullptr;
#endif

// The reading for each judge: whole lines, or records of fields.
template <typename Judge>
WindowReading readingFor(Mode mode, bool pair, CommonDates where, bool withDates) {
  if (mode == Mode::wholeLine && withDates) {
    return pair ? answerShortLines<true, Judge, true> : answerShortLines<false, Judge, true>;
  }
  if (mode == Mode::wholeLine) {
    return pair ? answerShortLines<true, Judge, false> : answerShortLines<false, Judge, false>;
  }
  // The readings of records store the answer texts of the days alone.
  if (withDates) return nullptr;
  const auto csv = static_cast<std::size_t>(mode == Mode::csvFields);
  const auto at = static_cast<std::size_t>(where);
#if defined(ORDIVEX_AVX2)
  if (recordsWithAvx2) return recordsOver<Judge, Avx2>[csv][pair][at];
#endif
  return recordsOver<Judge, Simd>[csv][pair][at];
}

// The reading of whole lines of ordinal dates, where the format has a
// commonest ordinal text that a date may be and the answers are the day's
// words or, after the year's four digits, the words of the date within its
// year; else none.
WindowReading ordinalReadingFor(const LineReader& reader) {
  const ReaderSettings& settings = reader.settings;
  const ReadingPlan& plan = reader.plan;
  if (plan.mode != Mode::wholeLine || plan.ordinal.size == 0 ||
      plan.ordinal.size > settings.maxLength) {
    return nullptr;
  }
  const auto reading = [&settings](auto how, auto known) -> WindowReading {
    if (settings.pair)
      return answerOrdinalLines<true, decltype(how)::value, decltype(known)::value>;
    return answerOrdinalLines<false, decltype(how)::value, decltype(known)::value>;
  };
  const auto readingOf = [&](auto how) -> WindowReading {
    if (sameLayout(plan.ordinal, ordinalLayout)) {
      return reading(how, std::integral_constant<const OrdinalLayout*, &ordinalLayout>{});
    }
    if (sameLayout(plan.ordinal, compactOrdinalLayout)) {
      return reading(how, std::integral_constant<const OrdinalLayout*, &compactOrdinalLayout>{});
    }
    return reading(how, std::integral_constant<const OrdinalLayout*, nullptr>{});
  };
  if (answersFitWords(settings)) {
    return readingOf(std::integral_constant<OrdinalAnswer, OrdinalAnswer::day>{});
  }
  if (answersAfterYearFitWords(settings)) {
    return readingOf(std::integral_constant<OrdinalAnswer, OrdinalAnswer::yearThenDate>{});
  }
  return nullptr;
}

}  // namespace

std::string_view recordReadingSet() {
#if defined(ORDIVEX_AVX2)
  if (recordsWithAvx2) return "AVX2";
#endif
#if defined(ORDIVEX_SSE2)
  return "SSE2";
#elif defined(ORDIVEX_NEON)
  return "NEON";
#else
  return "portable";
#endif
}

void chooseAvx2ForRecords(bool avx2) {
#if defined(ORDIVEX_AVX2)
  recordsWithAvx2 = avx2 && hasAvx2();
#else
  (void)avx2;
#endif
}

WindowReading windowReadingFor(const LineReader& reader) {
  const ReaderSettings& settings = reader.settings;
  const ReadingPlan& plan = reader.plan;
  if (plan.namesColumns) return nullptr;  // the header is read first
  // The readings of records answer one date field each, in days alone, and
  // take every text that is no date for one that fails.
  // A --null text that is a date is no date's answer: every record is then
  // checked for one, which the slow reading does.
  if (plan.fieldCount > 1 || !plan.nullsAreNoDates) return nullptr;
  // Whole lines of no value are left to it too.
  if (plan.mode == Mode::wholeLine && !settings.nulls.empty()) return nullptr;
  if (const WindowReading ordinal = ordinalReadingFor(reader); ordinal != nullptr) return ordinal;
  // Answers that are no answer texts of the days are written from each
  // date, by the readings of lines alone.
  const bool withDates = !answersFitWords(settings);
  // A record that starts with the commonest text and the delimiter is read
  // off those bytes where the date is the first field, such a text may be a
  // date, and the delimiter is no byte of it (with "-d 0", "01/09/1999" is
  // the first field "" and more).
  // After the first field, a field of the commonest text's size is read off
  // its bytes where it has its shape.
  const bool commonFits = plan.common.size != 0 && plan.common.size <= settings.maxLength;
  const CommonDates where = !commonFits      ? CommonDates::nowhere
                            : plan.field > 1 ? CommonDates::inField
                            : isOutsideCommonText(plan.common, settings.delimiter)
                                ? CommonDates::first
                                : CommonDates::nowhere;
  // A first field of the format's timestamps, in records without quotes.
  if (plan.mode == Mode::fields && plan.field == 1 && plan.format.stamps != nullptr &&
      !triesFormats(settings) && !withDates) {
    return settings.pair ? answerStampsOrShortRecords<true> : answerStampsOrShortRecords<false>;
  }
  if (settings.format == nullptr) {
    return readingFor<DateTextJudge>(plan.mode, settings.pair, where, withDates);
  }
  if (triesFormats(settings)) {
    return readingFor<AlternativesJudge>(plan.mode, settings.pair, where, withDates);
  }
  // A format known in advance is read with its places as constants.
  if (sameFormat(*settings.format, usFormat)) {
    return readingFor<FormatJudge<KnownFormat<usReading>>>(plan.mode, settings.pair, where,
                                                           withDates);
  }
  if (sameFormat(*settings.format, isoFormat)) {
    return readingFor<FormatJudge<KnownFormat<isoReading>>>(plan.mode, settings.pair, where,
                                                            withDates);
  }
  if (sameFormat(*settings.format, isoTimestampFormat)) {
    return readingFor<FormatJudge<KnownFormat<isoTimestampReading>>>(plan.mode, settings.pair,
                                                                     where, withDates);
  }
  if (sameFormat(*settings.format, isoTimestampUtcFormat)) {
    return readingFor<FormatJudge<KnownFormat<isoTimestampUtcReading>>>(plan.mode, settings.pair,
                                                                        where, withDates);
  }
  if (sameFormat(*settings.format, dottedFormat)) {
    return readingFor<FormatJudge<KnownFormat<dottedReading>>>(plan.mode, settings.pair, where,
                                                               withDates);
  }
  return readingFor<FormatJudge<GivenFormat>>(plan.mode, settings.pair, where, withDates);
}
