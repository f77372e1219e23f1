// The settling of the options' values: fields, names, delimiter, formats.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "option_reading.h"

namespace {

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

}  // namespace

bool readThreads(CommandLine& line, std::string_view value) {
  const Shown shown(value);
  const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  std::size_t threads = 0;
  const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
  if (!digits || (error != std::errc{} && error != std::errc::result_out_of_range)) {
    return usageError(line, {"invalid number of threads '", shown.view(), "'"});
  }
  if (error == std::errc::result_out_of_range || threads > mostThreads) {
    return usageError(line, {"invalid number of threads '", shown.view(), "': at most ",
                             Decimal(mostThreads).digits});
  }
  if (threads == 0) {
    return usageError(line, {"invalid number of threads '", shown.view(), "': at least 1"});
  }
  line.threads = threads;
  return true;
}

namespace {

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

}  // namespace

bool readFields(CommandLine& line, std::string_view value) {
  return eachItem(value, [&line](std::string_view item) { return readField(line, item); });
}

bool readName(CommandLine& line, std::string_view value) {
  if (line.nameCount == mostDateFields) {
    return usageError(line, {"--name gives more names than fields hold dates"});
  }
  line.names[line.nameCount++] = value;
  return true;
}

bool readNull(CommandLine& line, std::string_view value) {
  if (line.nullCount == mostNulls) {
    return usageError(line, {"at most ", Decimal(mostNulls).digits, " texts are given --null"});
  }
  line.nulls[line.nullCount++] = value;
  return true;
}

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
