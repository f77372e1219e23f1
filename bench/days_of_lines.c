/* Reads a file whole and answers its lines with ordivexDaysOfLines, once,
 * for callgrind to count the instructions of (bench/compare.sh); prints the
 * number of lines. The room for days is one a byte, so that nothing counts
 * the lines first.
 *
 *   days_of_lines FILE */
#include <ordivex/ordivex.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv) {
  int fd = argc == 2 ? open(argv[1], O_RDONLY) : -1;
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    fprintf(stderr, "usage: days_of_lines FILE\n");
    return 2;
  }
  size_t size = (size_t)status.st_size;
  char *bytes = malloc(size + 1);
  uint16_t *days = malloc((size + 1) * sizeof *days);
  if (bytes == NULL || days == NULL) return 2;
  for (size_t done = 0; done < size;) {
    ssize_t got = read(fd, bytes + done, size - done);
    if (got <= 0) return 2;
    done += (size_t)got;
  }
  printf("%zu\n", ordivexDaysOfLines(bytes, size, days, size + 1));
  return 0;
}
