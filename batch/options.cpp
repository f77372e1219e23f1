#include "options.h"

#include <getopt.h>

#include <initializer_list>
#include <string_view>

#include "messages.h"
#include "option_reading.h"
#include "output_room.h"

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
constexpr char shortOptions[] = ":f:d:i:j:o:pq";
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
    {"threads", required_argument, nullptr, 'j'},
    {"utc", no_argument, nullptr, utcOption},
    {"help", no_argument, nullptr, helpOption},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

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

// Takes the option `found` that getopt_long read from the argument `last`.
// False when the command line is wrong, or done (help, version).
bool takeOption(CommandLine& line, int found, std::string_view last, bool& delimiterGiven,
                bool& nameGiven) {
  ReaderSettings& settings = line.settings;
  switch (found) {
    case 'f': return readFields(line, optarg);
    case 'd': delimiterGiven = true; return readDelimiter(line, optarg);
    case 'i': return readFormat(line, optarg);
    case 'j': return readThreads(line, optarg);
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

}  // namespace

bool usageError(CommandLine& line, std::initializer_list<std::string_view> parts) {
  char message[3 * sizeof(Shown::text) + 256];
  char* out = put(message, programPrefix);
  for (const std::string_view part : parts) out = put(out, part);
  writeMessage({{message, static_cast<std::size_t>(out - message)}, "\n", tryHelpLine});
  line.action = Action::usageError;
  return false;
}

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
