#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "messages.h"
#include "output.h"
#include "output_room.h"
#include "reason.h"

namespace {

// Values of the options that have no short form.
enum : int {
  csvOption = 256,
  headerOption,
  nameOption,
  nullOption,
  padOption,
  utcOption,
  helpOption,
  versionOption,
  progressOption,
  noProgressOption,
};

// The leading ':' makes getopt_long tell a missing value (':') from an
// unknown option ('?'), and opterr = 0 leaves every message to this file,
// which shows names safely and starts them with the program's own name.
constexpr char shortOptions[] = ":f:d:i:o:pq";
constexpr option longOptions[] = {
    {"field", required_argument, nullptr, 'f'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"input-format", required_argument, nullptr, 'i'},
    {"output-format", required_argument, nullptr, 'o'},
    {"csv", no_argument, nullptr, csvOption},
    {"header", no_argument, nullptr, headerOption},
    {"name", required_argument, nullptr, nameOption},
    {"null", required_argument, nullptr, nullOption},
    {"pair", no_argument, nullptr, 'p'},
    {"pad", no_argument, nullptr, padOption},
    {"progress", no_argument, nullptr, progressOption},
    {"no-progress", no_argument, nullptr, noProgressOption},
    {"quiet", no_argument, nullptr, 'q'},
    {"utc", no_argument, nullptr, utcOption},
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

// An argument or a value as a message shows it: its first shownBytes bytes
// shown safely, then "..." if there is more.
constexpr std::size_t shownBytes = 64;
struct Shown {
  char text[longestShownByte * shownBytes + 3];
  std::size_t size = 0;
  explicit Shown(std::string_view value) {
    char* end = putShownName(text, value.substr(0, shownBytes));
    if (value.size() > shownBytes) end = put(end, "...");
    size = static_cast<std::size_t>(end - text);
  }
  std::string_view view() const { return {text, size}; }
};

// Writes the message of a usage error, its parts one after another, and
// marks the command line wrong. Returns false, for the caller to return.
bool usageError(CommandLine& line, std::initializer_list<std::string_view> parts) {
  char message[3 * sizeof(Shown::text) + 256];
  char* out = put(message, programPrefix);
  for (const std::string_view part : parts) out = put(out, part);
  writeMessage({{message, static_cast<std::size_t>(out - message)}, "\n", tryHelpLine});
  line.action = Action::usageError;
  return false;
}

// The long option whose value is `value`.
const option& longOptionOf(int value) {
  const option* found = longOptions;
  while (found->name != nullptr && found->val != value) ++found;
  return *found;
}

// An argument that getopt_long did not take for a long option, unknown or
// ambiguous: "--fr" -> unrecognized, "--p" -> ambiguous ("--pair", "--pad").
bool unknownLongOption(CommandLine& line, std::string_view argument) {
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  char names[sizeof longOptions / sizeof *longOptions * 16] = {};
  char* out = names;
  int matches = 0;
  for (const option* candidate = longOptions; candidate->name != nullptr; ++candidate) {
    if (std::string_view(candidate->name).starts_with(name)) {
      out = put(put(put(out, " '--"), candidate->name), "'");
      ++matches;
    }
  }
  const Shown shown(argument);
  if (matches > 1) {
    return usageError(line, {"option '",
                             shown.view(),
                             "' is ambiguous; possibilities:",
                             {names, static_cast<std::size_t>(out - names)}});
  }
  return usageError(line, {"unrecognized option '", shown.view(), "'"});
}

// The items of a comma list, each handed to `take` in order, which returns
// false where the command line is wrong. "2,5" -> "2", "5"; "" -> ""
template <typename Take>
bool eachItem(std::string_view list, Take take) {
  for (;;) {
    const std::size_t comma = list.find(',');
    if (!take(list.substr(0, comma))) return false;
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

// One field of --field: a number from 1, written in digits alone, or else
// the name of a column, which each input's header tells the place of; a
// field named before is named again.
bool readField(CommandLine& line, std::string_view value) {
  const Shown shown(value);
  const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  if (value.empty()) return usageError(line, {"invalid field number ''"});
  DateField field;
  if (!digits) {
    field.column = value;
  } else {
    const auto [stop, error] =
        std::from_chars(value.data(), value.data() + value.size(), field.number);
    if (error == std::errc::result_out_of_range) {
      return usageError(line, {"invalid field number '", shown.view(), "': too large"});
    }
    if (field.number == 0) {
      return usageError(line,
                        {"invalid field number '", shown.view(), "': fields are numbered from 1"});
    }
  }
  for (std::size_t i = 0; i < line.fieldCount; ++i) {
    if (line.fields[i].number == field.number && line.fields[i].column == field.column) {
      return usageError(line, {"field '", shown.view(), "' is given twice"});
    }
  }
  if (line.fieldCount == mostDateFields) {
    return usageError(line, {"at most ", Decimal(mostDateFields).digits, " fields hold dates"});
  }
  line.fields[line.fieldCount++] = field;
  return true;
}

// The value of --field: a field, or a comma list of them.
bool readFields(CommandLine& line, std::string_view value) {
  return eachItem(value, [&line](std::string_view item) { return readField(line, item); });
}

// The value of --name: the name of the answers' column, or a comma list of
// names, one for each date field; with one date field the whole value is
// its name, commas and all, as it always was.
bool readName(CommandLine& line, std::string_view value) {
  if (line.nameCount == mostDateFields) {
    return usageError(line, {"--name gives more names than fields hold dates"});
  }
  line.names[line.nameCount++] = value;
  return true;
}

// The value of --null: a text that stands for no value.
bool readNull(CommandLine& line, std::string_view value) {
  if (line.nullCount == mostNulls) {
    return usageError(line, {"at most ", Decimal(mostNulls).digits, " texts are given --null"});
  }
  line.nulls[line.nullCount++] = value;
  return true;
}

// The value of --delimiter: one byte, which cannot be the LF that ends
// records, nor the CR that a LF after it drops from the record.
bool readDelimiter(CommandLine& line, std::string_view value) {
  if (value.size() != 1) {
    return usageError(line, {"the delimiter must be one byte, not '", Shown(value).view(), "'"});
  }
  if (value[0] == '\n') return usageError(line, {"the delimiter cannot be a line feed"});
  if (value[0] == '\r') {
    return usageError(line, {"the delimiter cannot be a carriage return: one before a line "
                             "feed is no part of the record"});
  }
  line.settings.delimiter = value[0];
  return true;
}

// The value of --input-format: the layout of the date, read into the
// command line's next format, or what is wrong with it. Given more than
// once, the formats are tried in the order given.
bool readFormat(CommandLine& line, std::string_view value) {
  ReaderSettings& settings = line.settings;
  const std::size_t count = settings.format == nullptr ? 0 : settings.formatCount;
  if (count == mostFormats) {
    return usageError(line, {"invalid format '", Shown(value).view(), "': at most 16 formats"});
  }
  static_assert(mostFormats == 16);
  const FormatCheck check = compileFormat(value, line.formats[count]);
  if (check.fault != FormatFault::none) {
    char fault[longestFormatFault];
    const char* const end = putFormatFault(fault, value, check);
    return usageError(line, {"invalid format '",
                             Shown(value).view(),
                             "': ",
                             {fault, static_cast<std::size_t>(end - fault)}});
  }
  char* const shown = line.shownFormats[count];
  line.shownViews[count] = {shown, static_cast<std::size_t>(putShownFormat(shown, value) - shown)};
  settings.format = line.formats;
  settings.formatCount = count + 1;
  settings.shownFormat = line.shownViews[0];
  settings.shownFormats = line.shownViews;
  return true;
}

// The value of --output-format: how each answer is laid out, read into the
// command line's output format, or what is wrong with it.
bool readOutputFormat(CommandLine& line, std::string_view value) {
  const OutputCheck check = compileOutputFormat(value, line.output);
  if (check.fault != OutputFault::none) {
    char fault[longestOutputFault];
    const char* const end = putOutputFault(fault, value, check);
    return usageError(line, {"invalid output format '",
                             Shown(value).view(),
                             "': ",
                             {fault, static_cast<std::size_t>(end - fault)}});
  }
  line.settings.output = &line.output;
  return true;
}

// Whether an answer's name must be written in CSV quotes, or cannot be
// written at all outside CSV: it holds the delimiter, a CR or a LF, or with
// CSV a quote.
bool needsQuotes(const ReaderSettings& settings, std::string_view name) {
  const auto holds = [name](char c) { return name.find(c) != std::string_view::npos; };
  return holds(settings.delimiter) || holds('\n') || holds('\r') || (settings.csv && holds('"'));
}

// Writes an answer's name as the header writes it: in CSV quoted where it
// needs quotes, its quotes doubled.
char* putAnswerName(char* out, const ReaderSettings& settings, std::string_view name) {
  if (!settings.csv || !needsQuotes(settings, name)) return put(out, name);
  *out++ = '"';
  for (const char c : name) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

// The default name of the answers of a date field, where several hold one,
// before "_day": the field as -f named it. 5 -> "5", ship_date -> "ship_date"
struct DefaultName {
  Decimal number;
  std::string_view name;
  explicit DefaultName(const DateField& field)
      : number(field.number), name(field.column.empty() ? number.digits : field.column) {}
};

// The answers' names in the header, as written: one for each date field
// ("day" where there is one; "FIELD_day" where there are several), or as
// --name gave them, between delimiters. In CSV a name is quoted where it
// holds the delimiter, a quote, a CR or a LF, its quotes doubled; elsewhere
// it cannot hold the delimiter, a CR or a LF, which would break the record.
// Without a header no name is written, and any delimiter will do.
bool settleAnswerNames(CommandLine& line) {
  ReaderSettings& settings = line.settings;
  const std::size_t count = dateFieldCount(settings);
  // With several fields each --name may be a comma list.
  std::string_view names[mostDateFields];
  std::size_t named = 0;
  bool tooMany = false;
  for (std::size_t i = 0; i < line.nameCount; ++i) {
    const auto take = [&](std::string_view item) {
      if (named == count) {
        tooMany = true;
        return false;
      }
      names[named++] = item;
      return true;
    };
    if (count == 1) {
      named = 0;  // the last --name is the name, as it always was
      take(line.names[i]);
    } else if (!eachItem(line.names[i], take)) {
      break;
    }
  }
  if (tooMany || (named != 0 && named != count)) {
    return usageError(line, {"--name gives ", Decimal(tooMany ? count + 1 : named).digits,
                             tooMany ? " or more" : "", " names for ", Decimal(count).digits,
                             " fields that hold dates"});
  }
  if (!settings.header) return true;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (named == 0) names[i] = count == 1 ? std::string_view("day") : std::string_view();
    longest += 2 * std::max(names[i].size(), dateFieldAt(settings, i).column.size() + 24) + 3;
  }
  line.headerAnswer.reset(new (std::nothrow) char[longest]);
  if (line.headerAnswer == nullptr) return usageError(line, {"out of memory"});
  char* out = line.headerAnswer.get();
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) *out++ = settings.delimiter;
    std::string_view name = names[i];
    std::string_view suffix;
    const DefaultName fallback(dateFieldAt(settings, i));
    if (named == 0 && count > 1) {
      name = fallback.name;
      suffix = "_day";
    }
    if (!settings.csv && (needsQuotes(settings, name) || needsQuotes(settings, suffix))) {
      return usageError(line, {"the answer's name '", Shown(name).view(), suffix,
                               "' cannot hold the delimiter, a line feed or a carriage return"});
    }
    if (suffix.empty()) {
      out = putAnswerName(out, settings, name);
    } else if (!settings.csv || !needsQuotes(settings, name)) {
      out = put(put(out, name), suffix);
    } else {
      // The quoted name, its closing quote after the suffix.
      out = putAnswerName(out, settings, name) - 1;
      out = put(put(out, suffix), "\"");
    }
  }
  settings.answerName = {line.headerAnswer.get(),
                         static_cast<std::size_t>(out - line.headerAnswer.get())};
  return true;
}

// Takes the option `found` that getopt_long read from the argument `last`.
// False when the command line is wrong, or done (help, version).
bool takeOption(CommandLine& line, int found, std::string_view last, bool& delimiterGiven,
                bool& nameGiven) {
  ReaderSettings& settings = line.settings;
  switch (found) {
    case 'f': return readFields(line, optarg);
    case 'd': delimiterGiven = true; return readDelimiter(line, optarg);
    case 'i': return readFormat(line, optarg);
    case 'o': return readOutputFormat(line, optarg);
    case csvOption: settings.csv = true; return true;
    case headerOption: settings.header = true; return true;
    case nameOption: nameGiven = true; return readName(line, optarg);
    case nullOption: return readNull(line, optarg);
    case 'p': settings.pair = true; return true;
    case padOption: settings.pad = true; return true;
    case progressOption: line.progress = ProgressChoice::always; return true;
    case noProgressOption: line.progress = ProgressChoice::never; return true;
    case 'q': settings.quiet = true; return true;
    case utcOption: line.utc = true; return true;
    case helpOption: line.action = Action::help; return false;
    case versionOption: line.action = Action::version; return false;
    case ':': {
      if (last.starts_with("--")) {
        return usageError(line,
                          {"option '--", longOptionOf(optopt).name, "' requires an argument"});
      }
      const char option = static_cast<char>(optopt);
      return usageError(line, {"option requires an argument -- '", {&option, 1}, "'"});
    }
    default: {  // '?'
      if (optopt == 0) return unknownLongOption(line, last);
      if (optopt == 'p' || optopt == 'q' || optopt >= csvOption) {
        return usageError(line,
                          {"option '--", longOptionOf(optopt).name, "' doesn't allow an argument"});
      }
      const char option = static_cast<char>(optopt);
      return usageError(line, {"invalid option -- '", Shown({&option, 1}).view(), "'"});
    }
  }
}

// What the options mean together: with --csv a comma separates fields
// unless -d says otherwise; fields, a delimiter or CSV mean the date is in
// a field, the first unless -f says otherwise; a column's name and the
// answer's need a header.
bool settleOptions(CommandLine& line, bool delimiterGiven, bool nameGiven) {
  ReaderSettings& settings = line.settings;
  if (line.fieldCount > 0) {
    settings.field = line.fields[0].number;
    settings.column = line.fields[0].column;
    settings.moreFields = {line.fields + 1, line.fieldCount - 1};
  }
  settings.nulls = {line.nulls, line.nullCount};
  if (settings.csv && !delimiterGiven) settings.delimiter = ',';
  if (settings.csv && settings.delimiter == '"') {
    return usageError(line, {"with --csv the delimiter cannot be '\"'"});
  }
  for (std::size_t i = 0; i < dateFieldCount(settings) && !settings.header; ++i) {
    const std::string_view column = dateFieldAt(settings, i).column;
    if (!column.empty()) {
      return usageError(line, {"invalid field number '", Shown(column).view(),
                               "': a column is named only with --header"});
    }
  }
  if (settings.pad && settings.output != nullptr) {
    return usageError(line, {"--pad writes what -o %j writes: give one of them"});
  }
  if (nameGiven && !settings.header) {
    return usageError(line, {"--name names the answers' column of a header: it needs --header"});
  }
  // A format's dates in UTC, whatever order -i and --utc came in.
  for (DateFormat& format : line.formats) format.inUtc = line.utc;
  const bool named = !settings.column.empty();
  if (settings.field == 0 && !named && (settings.csv || delimiterGiven)) settings.field = 1;
  return settleAnswerNames(line);
}

}  // namespace

void readCommandLine(int argc, char* argv[], CommandLine& line) {
  bool delimiterGiven = false;
  bool nameGiven = false;
  opterr = 0;
  optind = 0;  // a full start, should anything have read options before
  for (;;) {
    const int found = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
    if (found == -1) break;
    // The argument getopt_long just read, where it moved past it.
    const std::string_view last = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (!takeOption(line, found, last, delimiterGiven, nameGiven)) return;
  }
  if (!settleOptions(line, delimiterGiven, nameGiven)) return;
  line.firstInput = optind;
}
