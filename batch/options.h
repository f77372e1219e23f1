// The command line of ordivex-batch, read with getopt_long as GNU tools read
// theirs: long options with "=" or the next argument as their value, any
// unambiguous abbreviation of them, short options joined (-qpf3), options
// after the names of the inputs, and "--" to end them.
#pragma once

#include <memory>

#include "date_format.h"
#include "escape.h"
#include "progress.h"
#include "reader_settings.h"

// The most threads -j may ask for.
inline constexpr std::size_t mostThreads = 256;

// The most texts --null may name.
inline constexpr std::size_t mostNulls = 16;

enum class Action {
  run,         // answer the inputs
  help,        // print the help and exit
  version,     // print the version and exit
  usageError,  // the command line is wrong: its message is written, exit 2
};

// What the command line asks for. The settings' texts view the arguments
// and the fields below, so a CommandLine stays where it was read.
struct CommandLine {
  Action action = Action::run;
  ReaderSettings settings;
  ProgressChoice progress = ProgressChoice::automatic;  // --progress, --no-progress
  int firstInput = 0;               // argv[firstInput] to argv[argc - 1] name the inputs
  DateFormat formats[mostFormats];  // -i's, in the order given, from where settings.format points
  char shownFormats[mostFormats][longestShownFormat] = {};
  std::string_view shownViews[mostFormats];  // of each, where settings.shownFormats points
  bool utc = false;                          // --utc
  std::size_t threads = 0;                   // -j's count; 0 where not given
  OutputFormat output;                       // -o's, where settings.output points
  std::unique_ptr<char[]> quotedName;        // --name's in CSV quotes, where it needs them
  std::unique_ptr<char[]> headerAnswer;      // the answers' names as the header writes them
  DateField fields[mostDateFields];          // -f's, in order; fields[0] is settings.field/column
  std::size_t fieldCount = 0;
  std::string_view names[mostDateFields];  // --name's, in order
  std::size_t nameCount = 0;
  std::string_view nulls[mostNulls];  // --null's
  std::size_t nullCount = 0;

  CommandLine() = default;
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
};

// Reads the options of `argv` into `line`; getopt_long reorders `argv` so
// that the names of the inputs come last. A usage error is told on standard
// error, each name and value in it shown safely, with a pointer to --help:
//   ordivex-batch: unrecognized option '--frobnicate'
//   Try 'ordivex-batch --help' for more information.
// {"ordivex-batch", "-qf3", "a.tsv"} -> run, quiet, field 3, inputs from 2
void readCommandLine(int argc, char* argv[], CommandLine& line);
