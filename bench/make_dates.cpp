// Writes seeded test input for ordivex-batch to standard output, the same on
// every machine:
//   make_dates mixed N   N lines: mostly dates of the years -3000..3000, some
//                        of any year, a few lines that are no date
//   make_dates wide N    N lines as mixed, but a third of them dates of any
//                        year, most of which have nine digits
//   make_dates modern N  N dates of the years 1900..2100
//   make_dates peers N   N dates of the years 1601..4095 that the Gregorian
//                        calendar has too (no February 29 in 1700, 1800,
//                        1900, 2100, ...), so that date -f and dateutils'
//                        dconv -i %m/%d/%Y take every one of them
//   make_dates long N L  N lines of L digits each, no date
//   make_dates csv N     a header "date,store,amount" and N rows such as
//                        05/24/2060,"Store 46, Main St",904.99, their dates
//                        as peers has them
//   make_dates us N      N dates of the years 1900..2100 written m/d/yyyy,
//                        as a spreadsheet's US export writes them: 3/7/2023
//   make_dates iso N     the same written yyyy-mm-dd: 2023-03-07
//   make_dates european N  the same written dd.mm.yyyy: 07.03.2023
//   make_dates rows N    a header "id,date,store,amount,flag" and N rows such
//                        as 17,05/24/2060,46,904.99,Y: the date in field 2,
//                        as peers has them
//   make_dates sheet N   a spreadsheet's export: a header
//                        "order_date,store,amount" and N rows such as
//                        5/24/2060,"Store 46, Main St",904.99, with CR LF,
//                        their dates as peers has them, written m/d/yyyy
//   make_dates stamps N  N timestamps of the years 1900..2100 as logs write
//                        them in UTC: 2023-03-07T14:30:00Z
//   make_dates offsets N the same with a fraction and an offset:
//                        2023-03-07T14:30:00.123+01:00
//   make_dates log N     N lines of an application's log, about 80 bytes
//                        each, that start with such a timestamp:
//                        2023-03-07T14:30:00.123Z INFO web.1 GET /api/...
//
// Every kind draws from the same seeded sequence, so the first lines of a
// longer run are a shorter run of the same kind.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint64_t state = 0x0dd1ce5eedULL;

// splitmix64
std::uint64_t next() {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A number in [low, high].
long long between(long long low, long long high) {
  return low + static_cast<long long>(next() % static_cast<std::uint64_t>(high - low + 1));
}

// How a date is written.
enum class Layout { date, us, iso, european };

// A date of the year, and after it `end`; with gregorian, February 29 only
// in the years that both calendars make leap years.
void putDate(long long year, bool gregorian = false, const char* end = "\n",
             Layout layout = Layout::date) {
  const int month = static_cast<int>(between(1, 12));
  bool leap = year > 0 ? year % 4 == 0 : (-year) % 4 == 1;
  if (gregorian && year % 100 == 0 && year % 400 != 0) leap = false;
  const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int day = static_cast<int>(between(1, lengths[month - 1]));
  switch (layout) {
    case Layout::date: std::printf("%02d/%02d/%lld%s", month, day, year, end); break;
    case Layout::us: std::printf("%d/%d/%lld%s", month, day, year, end); break;
    case Layout::iso: std::printf("%lld-%02d-%02d%s", year, month, day, end); break;
    case Layout::european: std::printf("%02d.%02d.%lld%s", day, month, year, end); break;
  }
}

long long nonzeroYear(long long low, long long high) {
  long long year = 0;
  while (year == 0) year = between(low, high);
  return year;
}

}  // namespace

int main(int argc, char* argv[]) {
  const long long count = argc > 2 ? std::atoll(argv[2]) : 0;
  if (argc < 3 || count < 0) {
    std::fprintf(stderr,
                 "usage: make_dates mixed|wide|modern|peers|csv|us|iso|european|sheet|rows|stamps|"
                 "offsets|log N | "
                 "make_dates long N LENGTH\n");
    return 2;
  }
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  const std::string kind = argv[1];
  if (kind != "mixed" && kind != "wide" && kind != "modern" && kind != "peers" && kind != "long" &&
      kind != "csv" && kind != "us" && kind != "iso" && kind != "european" && kind != "sheet" &&
      kind != "rows" && kind != "stamps" && kind != "offsets" && kind != "log") {
    std::fprintf(stderr, "make_dates: unknown kind: %s\n", argv[1]);
    return 2;
  }
  if (kind == "long") {
    const std::string line(argc > 3 ? static_cast<std::size_t>(std::atoll(argv[3])) : 0, '7');
    for (long long i = 0; i < count; ++i) std::printf("%s\n", line.c_str());
    return 0;
  }
  if (kind == "csv") std::printf("date,store,amount\n");
  if (kind == "sheet") std::printf("order_date,store,amount\r\n");
  if (kind == "rows") std::printf("id,date,store,amount,flag\n");
  for (long long i = 0; i < count; ++i) {
    if (kind == "sheet") {
      putDate(between(1601, 4095), true, ",\"Store ", Layout::us);
      std::printf("%lld, Main St\",%lld.%02lld\r\n", between(1, 99), between(1, 999),
                  between(0, 99));
      continue;
    }
    if (kind == "rows") {
      std::printf("%lld,", i + 1);
      putDate(between(1601, 4095), true, ",");
      std::printf("%lld,%lld.%02lld,%c\n", between(1, 99), between(1, 999), between(0, 99),
                  between(0, 1) != 0 ? 'Y' : 'N');
      continue;
    }
    if (kind == "us" || kind == "iso" || kind == "european") {
      putDate(between(1900, 2100), false, "\n",
              kind == "us"    ? Layout::us
              : kind == "iso" ? Layout::iso
                              : Layout::european);
      continue;
    }
    if (kind == "stamps" || kind == "offsets" || kind == "log") {
      putDate(between(1900, 2100), false, "T", Layout::iso);
      std::printf("%02lld:%02lld:%02lld", between(0, 23), between(0, 59), between(0, 59));
      if (kind == "stamps") {
        std::printf("Z\n");
      } else if (kind == "offsets") {
        const char* const offsets[] = {"+01:00", "-05:00", "+05:30", "+00:00"};
        std::printf(".%03lld%s\n", between(0, 999), offsets[between(0, 3)]);
      } else {
        const char* const levels[] = {"INFO ", "DEBUG", "WARN ", "ERROR"};
        const char* const paths[] = {"/api/v1/orders", "/api/v1/users", "/static/app.js",
                                     "/healthz"};
        std::printf(".%03lldZ %s web.%lld GET %s/%05lld 200 %lldms user=u%04lld\n", between(0, 999),
                    levels[between(0, 3)], between(1, 9), paths[between(0, 3)], between(0, 99999),
                    between(1, 999), between(0, 9999));
      }
      continue;
    }
    if (kind == "csv") {
      putDate(between(1601, 4095), true, ",\"Store ");
      std::printf("%lld, Main St\",%lld.%02lld\n", between(1, 99), between(1, 999), between(0, 99));
      continue;
    }
    if (kind == "modern") {
      putDate(between(1900, 2100));
      continue;
    }
    if (kind == "peers") {
      putDate(between(1601, 4095), true);
      continue;
    }
    // Out of 100 lines: dates of the years -3000..3000, dates of any year,
    // and lines that are no date.
    const long long anyYear = kind == "wide" ? 33 : 8;
    const long long pick = between(0, 99);
    if (pick < 98 - anyYear) {
      putDate(nonzeroYear(-3000, 3000));
    } else if (pick < 98) {
      putDate(nonzeroYear(-999999999, 999999999));
    } else {
      const char* const noDates[] = {"02/30/2000", "13/01/2000",       "1/1/2000", "",
                                     "01/01/0",    "12/31/1000000000", "date",     "04/31/-7"};
      std::printf("%s\n", noDates[between(0, 7)]);
    }
  }
  return std::ferror(stdout) ? 1 : 0;
}
