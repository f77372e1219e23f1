// The programs' own texts: the help, the version, the usage, and what is
// wrong with a command line; each where standard output can take it, and
// where it cannot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "shared_cases.h"

namespace {

// Runs the batch program with the given arguments and hands back its status, standard output and
// standard error. Without a stdoutPath the tests read the program's text from the outcome's out;
// with one, standard output goes to that path instead.
Outcome runBatch(const std::vector<std::string>& args, const char* stdoutPath = nullptr) {
  Streams streams;
  // One date waits on standard input in each run. A command line that should have been refused but
  // was not would therefore have something to answer, and the checks for an empty output would
  // catch it.
  streams.input = "03/01/2000\n";
  streams.stdoutPath = stdoutPath;
  return runProgram(ORDIVEX_BATCH_PROGRAM, args, streams);
}

// The help names every option, says what the calendar is, and gives each
// option's description in one column, continued two places further in, as
// GNU tools do.
TEST(OwnOutput, HelpListsEveryOptionInOneColumn) {
  const Outcome o = runBatch({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.out.starts_with("Usage: ordivex-batch [OPTION]... [FILE]...\n")) << o.out;
  // The space after most options is part of what is sought: it shows that the option's spelling
  // ends there, so "--pad " cannot be met by a longer name. The output format's entry ends in a
  // line feed instead, because that option is too long for the column and must stand alone on its
  // line.
  for (const char* text :
       {"-f, --field=N ", "-d, --delimiter=C ", "--csv ", "--header ", "-p, --pair ", "--pad ",
        "-q, --quiet ", "--progress ", "--no-progress ", "--utc ", "--help ", "--version ",
        "--null=TEXT ", "-o, --output-format=FORMAT\n", "byte-order mark", "Julian", "no year 0",
        "Gregorian", "Exit status"}) {
    EXPECT_NE(o.out.find(text), std::string::npos) << text;
  }
  EXPECT_NE(o.out.find("-j, --threads=N "), std::string::npos);
  // Each option line: two spaces, the option, spaces, the description; an
  // option too long for that, alone on its line, its description below.
  std::istringstream lines(o.out);
  // Holds, for each line of the option list that carries a description, the column where that
  // description starts. Continued lines are reduced by their two extra places first, so one value
  // must fit them all.
  std::vector<std::size_t> columns;
  // True from an option's line until a line that is neither an option nor deeper than six places.
  // Without it, indented prose elsewhere in the help would be measured as if it continued a
  // description.
  bool inOptions = false;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t indent = line.find_first_not_of(' ');
    // An option's line is indented two to six places and then has a dash, which admits both "  -q,
    // --quiet" and a long option set further in where no short one precedes it. An empty line has
    // no first non-space, so npos must be ruled out before line[indent] is read.
    if (indent != std::string::npos && indent >= 2 && indent <= 6 && line[indent] == '-') {
      // The search starts at the option, not at the line's start, or the indentation itself would
      // be taken for the gap. A single space, as in "-q, --quiet", is no gap; two are. An option
      // alone on its line has none and adds no column, yet still opens the list for the
      // description below it.
      const std::size_t gap = line.find("  ", indent);
      if (gap != std::string::npos) columns.push_back(line.find_first_not_of(' ', gap));
      inOptions = true;
    } else if (inOptions && indent != std::string::npos && indent > 6) {
      // With descriptions at column 24, say, a continued line starts at 26 and is recorded as 24.
      // A description placed below an overlong option goes through here too, so it must also stand
      // two places further in.
      columns.push_back(indent - 2);  // a description continued
    } else {
      inOptions = false;
    }
  }
  // Stops the test if the parsing above found too few lines: the loop that follows would pass on
  // an empty list without having compared anything.
  ASSERT_GE(columns.size(), 9u);
  for (const std::size_t column : columns) EXPECT_EQ(column, columns[0]);
}

// The version as GNU tools write it: the program, its package and the
// version, the version after the last space; then the decoders of
// compressed input that the build has, as curl -V names its features.
TEST(OwnOutput, VersionInTheFormOfGnuTools) {
  const Outcome o = runBatch({"--version"});
  const std::string first = "ordivex-batch (ordivex) 1.2.0\n";
  // The rest of the test cuts the output at the length of this line, and substr throws when the
  // output is shorter than that, so a mismatch has to end the test here. The version is written
  // out in full and must change together with the program's own.
  ASSERT_TRUE(o.out.starts_with(first)) << o.out;
  const std::string decoders = o.out.substr(first.size());
  const std::size_t zstd = decoders.find("; zstd: ");
  // Must hold before the cuts below: with npos the first would take the whole text, and npos + 2
  // would wrap round to 1.
  ASSERT_NE(zstd, std::string::npos) << decoders;
  const std::string gzip = decoders.substr(0, zstd);
  // Skips the two bytes "; " so that the rest begins with "zstd: ". The line feed stays in this
  // half, which is why only the zstd checks expect one.
  const std::string rest = decoders.substr(zstd + 2);
  // An ordinary if, not a preprocessor one: both branches are compiled in every build, so
  // ORDIVEX_GZIP_DECODER must be defined even where gzip is not read.
  if (ORDIVEX_READS_GZIP) {
    // The decoder the build was configured with.
    const std::string named = std::string(ORDIVEX_GZIP_DECODER) == "isal" ? "ISA-L 2." : "zlib 1.";
    // Only the library's major version is fixed, so a newer minor release of the decoder still
    // passes.
    EXPECT_TRUE(gzip.starts_with("gzip: yes (" + named) && gzip.ends_with(")")) << gzip;
  } else {
    EXPECT_EQ(gzip, "gzip: no");
  }
  if (ORDIVEX_READS_ZSTD) {
    EXPECT_TRUE(rest.starts_with("zstd: yes (libzstd 1.") && rest.ends_with(")\n")) << rest;
  } else {
    EXPECT_EQ(rest, "zstd: no\n");
  }
  EXPECT_EQ(o.status, 0);
}

// Its own texts on a standard output that cannot take them: a write error,
// never success.
TEST(OwnOutput, SaysWhenItsTextCannotBeWritten) {
  // /dev/full is a Linux device that opens normally and fails each write with ENOSPC, hence the
  // system's words in the message. The status must therefore follow from the writing itself, not
  // from having opened the output.
  for (const char* option : {"--help", "--version"}) {
    const Outcome o = runBatch({option}, "/dev/full");
    EXPECT_EQ(o.status, 2) << option;
    EXPECT_EQ(o.err, "ordivex-batch: write error: No space left on device\n") << option;
  }
  Streams full;
  full.stdoutPath = "/dev/full";
  // The other program, run without arguments, writes its usage to standard output, so it meets the
  // same failure. It reports it with status 1, where the batch program gives 2.
  const Outcome usage = runProgram(ORDIVEX_PROGRAM, {}, full);
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "ordivex: write error: No space left on device\n");
}

// A wrong command line: one message in the form GNU tools use, each name
// and value in it shown safely and at most 64 bytes of it, a pointer to
// --help, nothing read or written, and status 2.
TEST(OwnOutput, TellsWhatIsWrongWithAnOption) {
  // Longer than the 64 bytes shown of a name: "--" and 62 of these letters make 64, then "..."
  // marks the cut. A value of exactly 64 bytes, such as the 64 nines below, is shown whole.
  const std::string long100(100, 'r');
  // The limit counts bytes of the name, not characters displayed: 62 bytes of \x01 appear as 248
  // characters. Bytes above 0x7f are escaped one by one as well. A long option may be shortened
  // while its prefix is unique, so --head=no is reported under its full name --header, while --p
  // lists its candidates. With -d a, no --name is given: the default name 'day' itself contains
  // the delimiter.
  const struct {
    std::vector<std::string> args;
    // Only what stands between the program's name and the line feed; the loop adds the rest.
    std::string message;
  } cases[] = {
      {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
      {{"--frobnicate=3"}, "unrecognized option '--frobnicate=3'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-qx"}, "invalid option -- 'x'"},
      {{"-\x1b"}, "invalid option -- '\\x1b'"},
      {{"--p"}, "option '--p' is ambiguous; possibilities: '--pair' '--pad' '--progress'"},
      {{"--pa=1"}, "option '--pa=1' is ambiguous; possibilities: '--pair' '--pad'"},
      {{"--pair=1"}, "option '--pair' doesn't allow an argument"},
      {{"--head=no"}, "option '--header' doesn't allow an argument"},
      {{"--quiet=x"}, "option '--quiet' doesn't allow an argument"},
      {{"--csv=x"}, "option '--csv' doesn't allow an argument"},
      {{"--field"}, "option '--field' requires an argument"},
      {{"-f"}, "option requires an argument -- 'f'"},
      {{"-qd"}, "option requires an argument -- 'd'"},
      {{"--field=0"}, "invalid field number '0': fields are numbered from 1"},
      {{"-f", "x"}, "invalid field number 'x': a column is named only with --header"},
      {{"-f", "1,x"}, "invalid field number 'x': a column is named only with --header"},
      {{"-f", "2,"}, "invalid field number ''"},
      {{"-f", "2,5", "-f", "2"}, "field '2' is given twice"},
      {{"--header", "-f", "a,b,a"}, "field 'a' is given twice"},
      {{"--header", "-f", "1,2", "--name", "a,b,c"},
       "--name gives 3 or more names for 2 fields that hold dates"},
      {{"--header", "-f", "1,2,3", "--name", "a", "--name", "b"},
       "--name gives 2 names for 3 fields that hold dates"},
      {{"--header", "-f", "1,2", "--name", "a,b\tc"},
       "the answer's name 'b\\x09c' cannot hold the delimiter, a line feed or a carriage "
       "return"},
      {{"-f", "+1"}, "invalid field number '+1': a column is named only with --header"},
      {{"--name=doy"}, "--name names the answers' column of a header: it needs --header"},
      {{"--header", "--name", "day\tof year"},
       "the answer's name 'day\\x09of year' cannot hold the delimiter, a line feed or a "
       "carriage return"},
      {{"--header", "--name", "day\r"},
       "the answer's name 'day\\x0d' cannot hold the delimiter, a line feed or a carriage "
       "return"},
      {{"--header", "-d", "a"},
       "the answer's name 'day' cannot hold the delimiter, a line feed or a carriage return"},
      {{"-i", "%d/%m/%y"},
       "invalid format '%d/%m/%y': %y is a year of two digits, whose century is unsaid; use %Y"},
      {{"-i", "%d.%m.%Y %q"},
       "invalid format '%d.%m.%Y %q': %q is not one of %Y %m %b %B %d %e %j %H %I %M %S %f %z "
       "%p %a %A %T %F %%"},
      {{"--input-format=%Y-%m-%dT%H:%M:%S%Z"},
       "invalid format '%Y-%m-%dT%H:%M:%S%Z': %Z names a zone, and many zones share a name; use "
       "%z, an offset"},
      {{"-i", "%FT%T %I"}, "invalid format '%FT%T %I': %I names the hour a second time"},
      {{"-i", "%F %I:%M"},
       "invalid format '%F %I:%M': %I and %p go together: a 12-hour clock's hour and its half of "
       "the day"},
      {{"-i", "%j"}, "invalid format '%j': no %Y"},
      {{"-i", "%Y-%j %d"},
       "invalid format '%Y-%j %d': %j, the day of the year, goes with %Y alone, without a month "
       "or a day"},
      {{"-i", "%Y-%j-%j"}, "invalid format '%Y-%j-%j': %j names the day of the year a second time"},
      {{"-i", "%m/%d"}, "invalid format '%m/%d': no %Y"},
      {{"-i", ""}, "invalid format '': no %Y"},
      {{"-i", "%Y-%d"}, "invalid format '%Y-%d': no %m, %b or %B"},
      {{"-i", "%Y-%m"}, "invalid format '%Y-%m': no %d or %e"},
      {{"-i", "%Y-%m-%d %b"}, "invalid format '%Y-%m-%d %b': %b names the month a second time"},
      {{"-i", "%Y-%m-%d %Y"}, "invalid format '%Y-%m-%d %Y': %Y names the year a second time"},
      {{"-i", "%d %Y-%m-%d"}, "invalid format '%d %Y-%m-%d': %d names the day a second time"},
      {{"-i", "%Y-%m-%d%"}, "invalid format '%Y-%m-%d%': a lone % at its end"},
      {{"-i", "%d\n%m\n%Y"},
       "invalid format '%d\\x0a%m\\x0a%Y': a line feed or carriage return: a date lies "
       "within one line"},
      {{"-i", "%Y-%m-%d\r"},
       "invalid format '%Y-%m-%d\\x0d': a line feed or carriage return: a date lies within one "
       "line"},
      {{"-i", "%d-%m1%Y"},
       "invalid format '%d-%m1%Y': the digit after %m would be read as part of it: no date "
       "matches"},
      {{"-i", "%Y0%m%d"},
       "invalid format '%Y0%m%d': the digit after %Y would be read as part of it: no date "
       "matches"},
      {{"-i", "%Y-%m-%d\x1b%\x1b"},
       "invalid format '%Y-%m-%d\\x1b%\\x1b': %\\x1b is not one of %Y %m %b %B %d %e %j %H %I %M "
       "%S %f %z %p %a %A %T %F %%"},
      {{"-i", "%Y%m%d" + std::string(251, '.')},
       "invalid format '%Y%m%d" + std::string(58, '.') + "...': longer than 256 bytes"},
      {{"-o", "%Y-%q"},
       "invalid output format '%Y-%q': %q is not one of %j %Y %m %d %b %B %F %%, and %-j %-Y "
       "%-m %-d"},
      {{"--output-format=%-B"},
       "invalid output format '%-B': %-B is not one of %j %Y %m %d %b %B %F %%, and %-j %-Y "
       "%-m %-d"},
      {{"-o", "%j%-"}, "invalid output format '%j%-': a lone %- at its end"},
      {{"-o", "%j\n"},
       "invalid output format '%j\\x0a': a line feed or carriage return: each answer is one "
       "line"},
      {{"--pad", "-o", "%j"}, "--pad writes what -o %j writes: give one of them"},
      {{"--field="}, "invalid field number ''"},
      {{"-f", "18446744073709551616"}, "invalid field number '18446744073709551616': too large"},
      {{"-d", "ab"}, "the delimiter must be one byte, not 'ab'"},
      {{"-d", ""}, "the delimiter must be one byte, not ''"},
      {{"-d", "\n"}, "the delimiter cannot be a line feed"},
      {{"-d", "\r"},
       "the delimiter cannot be a carriage return: one before a line feed is no part of the "
       "record"},
      {{"-f00"}, "invalid field number '00': fields are numbered from 1"},
      {{"--csv", "-d", "\""}, "with --csv the delimiter cannot be '\"'"},
      {{"--fr\x1b[2J\xe2\x80\xae"}, "unrecognized option '--fr\\x1b[2J\\xe2\\x80\\xae'"},
      {{"-d", "\x1b\x9b"}, "the delimiter must be one byte, not '\\x1b\\x9b'"},
      {{"--" + long100}, "unrecognized option '--" + long100.substr(0, 62) + "...'"},
      {{"-f", std::string(64, '9')},
       "invalid field number '" + std::string(64, '9') + "': too large"},  // shown whole
      {{"--" + std::string(300, '\x01')},
       "unrecognized option '--" + repeated("\\x01", 62) + "...'"},
  };
  for (const auto& c : cases) {
    const Outcome o = runBatch(c.args);
    // Labels a failure with the start of the first argument, cut because some are hundreds of
    // bytes long. Each case needs at least one argument for this. Many cases share "-i", so the
    // message compared tells them apart.
    const std::string what = c.args[0].substr(0, 20);
    // Equality, not a search: a second message, or text after the pointer to --help, fails the
    // case.
    EXPECT_EQ(o.err, "ordivex-batch: " + c.message + "\n" + tryHelp) << what;
    EXPECT_EQ(o.out, "") << what;
    EXPECT_EQ(o.status, 2) << what;
  }
}

// After "--", what looks like an option is the name of an input.
TEST(OwnOutput, NamesAfterDoubleDashAreNoOptions) {
  // The same "-x" without the "--" is refused above as an invalid option. Here it is opened as an
  // input, so the test relies on no file of that name in the directory where it runs.
  const Outcome o = runBatch({"--", "-x"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "ordivex-batch: -x: No such file or directory\n");
}

}  // namespace
