/* Reads a file of lines whole, makes each line a text, and answers them
 * once the way MODE says, for callgrind to count the instructions of
 * (bench/compare.sh); a run of MODE "none" does all but the answering, and
 * is subtracted. Prints the number of dates found.
 *
 *   days_of_arrays MODE FILE [FORMAT]
 *
 * MODE: none, pairs (ordivexDaysOfTexts, or ...With under FORMAT), arrow
 * (ordivexDaysOfArrow32, or ...With), one (ordivexDayOfText, or
 * ordivexDayOfTextWith, a call a text), as (ordivexDayOfTextAs a text),
 * dates (the lines' numbers, mm/dd/yyyy, through ordivexDaysOfDates). */
#include <ordivex/ordivex.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  int fd = argc >= 3 ? open(argv[2], O_RDONLY) : -1;
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    fprintf(stderr, "usage: days_of_arrays MODE FILE [FORMAT]\n");
    return 2;
  }
  const char *mode = argv[1];
  const char *formatText = argc >= 4 ? argv[3] : NULL;
  size_t size = (size_t)status.st_size;
  char *bytes = malloc(size + 1);
  if (bytes == NULL) return 2;
  for (size_t done = 0; done < size;) {
    ssize_t got = read(fd, bytes + done, size - done);
    if (got <= 0) return 2;
    done += (size_t)got;
  }
  size_t count = 0;
  for (size_t i = 0; i < size; ++i) count += bytes[i] == '\n';
  ordivexText *texts = malloc((count + 1) * sizeof *texts);
  int32_t *offsets = malloc((count + 1) * sizeof *offsets);
  int32_t *years = malloc((count + 1) * sizeof *years);
  int32_t *months = malloc((count + 1) * sizeof *months);
  int32_t *dayNumbers = malloc((count + 1) * sizeof *dayNumbers);
  uint16_t *days = malloc((count + 1) * sizeof *days);
  if (!texts || !offsets || !years || !months || !dayNumbers || !days) return 2;
  /* The texts without their LFs, one after another: Arrow's layout. */
  size_t n = 0, at = 0, to = 0;
  offsets[0] = 0;
  while (n < count) {
    const char *lf = memchr(bytes + at, '\n', size - at);
    const size_t length = (size_t)(lf - (bytes + at));
    memmove(bytes + to, bytes + at, length);
    texts[n].bytes = bytes + to;
    texts[n].size = length;
    to += length;
    offsets[++n] = (int32_t)to;
    at += length + 1;
  }
  /* The numbers of mm/dd/yyyy lines, made in every mode, so that "none"
   * holds their cost too. */
  for (size_t i = 0; i < count; ++i) {
    const char *t = texts[i].bytes;
    months[i] = texts[i].size > 6 ? (t[0] - '0') * 10 + (t[1] - '0') : 0;
    dayNumbers[i] = texts[i].size > 6 ? (t[3] - '0') * 10 + (t[4] - '0') : 0;
    years[i] = texts[i].size > 6 ? atoi(t + 6) : 0;
  }
  ordivexFormat format;
  if (formatText != NULL && ordivexFormatCompile(formatText, &format) != 0) return 2;
  const ordivexFormat *with = formatText != NULL ? &format : NULL;
  size_t dates = 0;
  if (strcmp(mode, "none") == 0) {
    dates = 0;
  } else if (strcmp(mode, "pairs") == 0) {
    dates = with ? ordivexDaysOfTextsWith(texts, count, with, days)
                 : ordivexDaysOfTexts(texts, count, days);
  } else if (strcmp(mode, "arrow") == 0) {
    dates = with ? ordivexDaysOfArrow32With(bytes, offsets, count, with, days)
                 : ordivexDaysOfArrow32(bytes, offsets, count, days);
  } else if (strcmp(mode, "one") == 0) {
    for (size_t i = 0; i < count; ++i) {
      dates += (with ? ordivexDayOfTextWith(texts[i].bytes, texts[i].size, with)
                     : ordivexDayOfText(texts[i].bytes, texts[i].size)) > 0;
    }
  } else if (strcmp(mode, "as") == 0 && formatText != NULL) {
    for (size_t i = 0; i < count; ++i) {
      dates += ordivexDayOfTextAs(texts[i].bytes, texts[i].size, formatText) > 0;
    }
  } else if (strcmp(mode, "dates") == 0) {
    dates = ordivexDaysOfDates(years, months, dayNumbers, count, days);
  } else {
    fprintf(stderr, "days_of_arrays: no mode %s\n", mode);
    return 2;
  }
  printf("%zu\n", dates);
  return 0;
}
