/* The library as a C99 program calls it, through the installed header and
 * library: dates and texts that are none, a reason, a format, the version,
 * and the lines of the file named by its argument (tests/packaging/dates.txt).
 * Prints what differs and exits with status 1, or prints the number of
 * checks and exits with 0. */
#include <ordivex/ordivex.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int checks = 0;
static int failures = 0;

static void expect(int ok, const char *what) {
  ++checks;
  if (!ok) {
    ++failures;
    printf("failed: %s\n", what);
  }
}

static void expectDay(const char *text, int day) {
  char what[128];
  int got = ordivexDayOfText(text, strlen(text));
  snprintf(what, sizeof what, "ordivexDayOfText(\"%s\") is %d, not %d", text, got, day);
  expect(got == day, what);
}

int main(int argc, char **argv) {
  static const struct {
    const char *text;
    int day;
  } cases[] = {
      {"03/01/2000", 61},
      {"12/31/-1", 366},
      {"02/29/1900", 60},
      {"03/01/2100", 61},
      {"12/31/2000", 366},
      {"12/31/2001", 365},
      {"01/01/0000000001", 1},
      {"12/31/999999999", 365},
      {"01/01/-999999999", 1},
      {"02/29/2001", 0},
      {"02/29/-4", 0},
      {"3/1/2000", 0},
      {"01/01/1000000000", 0},
      {"01/01/0", 0},
      {"13/01/2000", 0},
      {"03/01/2000 ", 0},
      {"", 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    expectDay(cases[i].text, cases[i].day);
  expect(ordivexDayOfText("03/01/2000\0", 11) == 0, "a NUL makes a text no date");

  char reason[8];
  expect(ordivexReason("02/30/2000", 10, reason, sizeof reason) == 20 &&
             strcmp(reason, "Februar") == 0,
         "ordivexReason(\"02/30/2000\") gives 20 and \"Februar\" in 8 bytes");
  expect(ordivexReason("02/29/2000", 10, reason, sizeof reason) == 0 && reason[0] == '\0',
         "ordivexReason of a date gives 0 and an empty text");

  expect(ordivexDayOfTextAs("2023-03-07", 10, "%Y-%m-%d") == 66, "2023-03-07 as %Y-%m-%d is 66");
  /* No format: the value of each return type with every bit set, as the
   * header names it. */
  expect(ordivexDayOfTextAs("07.03.23", 8, "%d.%m.%y") == -1, "%y is no format");
  expect(ordivexDayOfTextAs("07.03.23", 8, "%d.%m.%y") == ORDIVEX_NO_FORMAT,
         "%y is ORDIVEX_NO_FORMAT");
  uint16_t iso[3] = {9, 9, 9};
  expect(ordivexDaysOfLinesAs("2023-03-07\r\n0000-01-01\n", 23, "%Y-%m-%d", iso, 3) == 2 &&
             iso[0] == 66 && iso[1] == 0 && iso[2] == 9,
         "ordivexDaysOfLinesAs gives 66 and 0");
  expect(ordivexDaysOfLinesAs("07.03.23\n", 9, "%d.%m.%y", iso, 3) == (size_t)-1 &&
             ordivexDaysOfLinesAs("07.03.23\n", 9, "%d.%m.%y", iso, 3) == ORDIVEX_NO_FORMAT_LINES,
         "%y is ORDIVEX_NO_FORMAT_LINES");

  char version[32];
  snprintf(version, sizeof version, "%d.%d.%d", ORDIVEX_VERSION_MAJOR, ORDIVEX_VERSION_MINOR,
           ORDIVEX_VERSION_PATCH);
  expect(strcmp(ordivexVersion(), version) == 0, "the library is the header's version");

  /* dates.txt: 03/01/2000, 12/31/-1 CR LF, 02/29/1900, 02/29/2001,
   * 3/1/2000, an empty line, 01/01/0000000001, 12/31/999999999,
   * 01/01/1000000000 CR LF, 02/29/-4, and 03/01/2100 without a LF. */
  static const uint16_t fileDays[] = {61, 366, 60, 0, 0, 0, 1, 365, 0, 0, 61};
  enum { fileLines = sizeof fileDays / sizeof fileDays[0] };
  FILE *file = argc == 2 ? fopen(argv[1], "rb") : NULL;
  if (file == NULL) {
    printf("usage: library_cases FILE\n");
    return 2;
  }
  char bytes[4096];
  size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  uint16_t days[fileLines + 1];
  memset(days, 0xff, sizeof days);
  size_t lines = ordivexDaysOfLines(bytes, size, days, fileLines + 1);
  expect(lines == fileLines, "the file has 11 lines");
  for (size_t i = 0; i < fileLines; ++i) {
    char what[64];
    snprintf(what, sizeof what, "line %u of the file is day %u, not %u", (unsigned)(i + 1),
             (unsigned)days[i], (unsigned)fileDays[i]);
    expect(days[i] == fileDays[i], what);
  }
  /* With room for three, three days are written and every line counted. */
  memset(days, 0xff, sizeof days);
  expect(
      ordivexDaysOfLines(bytes, size, days, 3) == fileLines && days[2] == 60 && days[3] == 0xffff,
      "room for 3: 3 days written, 11 lines counted");

  if (failures != 0) {
    printf("%d of %d checks failed\n", failures, checks);
    return 1;
  }
  printf("%d checks passed\n", checks);
  return 0;
}
