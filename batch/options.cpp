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
constexpr char shortOptions[] = ":f:d:i:pq";
constexpr option longOptions[] = {
    {"field", required_argument, nullptr, 'f'},
    {"delimiter", required_argument, nullptr, 'd'},
    {"input-format", required_argument, nullptr, 'i'},
    {"csv", no_argument, nullptr, csvOption},
    {"header", no_argument, nullptr, headerOption},
    {"name", required_argument, nullptr, nameOption},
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

// The value of --field: a number from 1, written in digits alone, or else
// the name of a column, which each input's header tells the place of.
bool readField(CommandLine& line, std::string_view value) {
  ReaderSettings& settings = line.settings;
  const Shown shown(value);
  const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  if (value.empty()) return usageError(line, {"invalid field number ''"});
  if (!digits) {
    settings.column = value;
    settings.field = 0;
    return true;
  }
  const auto [stop, error] =
      std::from_chars(value.data(), value.data() + value.size(), settings.field);
  if (error == std::errc::result_out_of_range) {
    return usageError(line, {"invalid field number '", shown.view(), "': too large"});
  }
  if (settings.field == 0) {
    return usageError(line,
                      {"invalid field number '", shown.view(), "': fields are numbered from 1"});
  }
  settings.column = {};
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

// The answer's name in the header, as written: in CSV quoted where it holds
// the delimiter, a quote, a CR or a LF, its quotes doubled; elsewhere it
// cannot hold the delimiter, a CR or a LF, which would break the record.
// Without a header no name is written, and any delimiter will do.
bool settleAnswerName(CommandLine& line) {
  ReaderSettings& settings = line.settings;
  if (!settings.header) return true;
  const std::string_view name = settings.answerName;
  const auto holds = [name](char c) { return name.find(c) != std::string_view::npos; };
  const bool special = holds(settings.delimiter) || holds('\n') || holds('\r');
  if (!settings.csv) {
    if (!special) return true;
    return usageError(line, {"the answer's name '", Shown(name).view(),
                             "' cannot hold the delimiter, a line feed or a carriage return"});
  }
  if (!special && !holds('"')) return true;
  line.quotedName.reset(new (std::nothrow) char[2 * name.size() + 2]);
  if (line.quotedName == nullptr) return usageError(line, {"out of memory"});
  char* out = line.quotedName.get();
  *out++ = '"';
  for (const char c : name) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  settings.answerName = {line.quotedName.get(),
                         static_cast<std::size_t>(out - line.quotedName.get())};
  return true;
}

// Takes the option `found` that getopt_long read from the argument `last`.
// False when the command line is wrong, or done (help, version).
bool takeOption(CommandLine& line, int found, std::string_view last, bool& delimiterGiven,
                bool& nameGiven) {
  ReaderSettings& settings = line.settings;
  switch (found) {
    case 'f': return readField(line, optarg);
    case 'd': delimiterGiven = true; return readDelimiter(line, optarg);
    case 'i': return readFormat(line, optarg);
    case csvOption: settings.csv = true; return true;
    case headerOption: settings.header = true; return true;
    case nameOption:
      nameGiven = true;
      settings.answerName = optarg;
      return true;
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
  if (settings.csv && !delimiterGiven) settings.delimiter = ',';
  if (settings.csv && settings.delimiter == '"') {
    return usageError(line, {"with --csv the delimiter cannot be '\"'"});
  }
  if (!settings.column.empty() && !settings.header) {
    return usageError(line, {"invalid field number '", Shown(settings.column).view(),
                             "': a column is named only with --header"});
  }
  if (nameGiven && !settings.header) {
    return usageError(line, {"--name names the answers' column of a header: it needs --header"});
  }
  // A format's dates in UTC, whatever order -i and --utc came in.
  for (DateFormat& format : line.formats) format.inUtc = line.utc;
  const bool named = !settings.column.empty();
  if (settings.field == 0 && !named && (settings.csv || delimiterGiven)) settings.field = 1;
  return settleAnswerName(line);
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
