/* stdin_from FILE [NAME=VALUE]... COMMAND [ARG]...
 *
 * Runs COMMAND with FILE as its standard input and the given variables added
 * to its environment, as sh -c 'NAME=VALUE exec COMMAND < FILE' would, but
 * without starting a shell: hyperfine -N cannot redirect standard input, and
 * bench/compare.sh times every program of a comparison behind this same
 * small static start, whether or not it could have read the file itself.
 * Exit status 125 when FILE cannot be opened, 127 when COMMAND cannot be run.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char *argv[]) {
  if (argc < 3) {
    fprintf(stderr, "usage: stdin_from FILE [NAME=VALUE]... COMMAND [ARG]...\n");
    return 125;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) {
    perror(argv[1]);
    return 125;
  }
  if (fd != STDIN_FILENO) close(fd);
  int i = 2;
  for (; i < argc && argv[i][0] != '=' && strchr(argv[i], '=') != NULL; ++i) {
    if (putenv(argv[i]) != 0) {
      perror("putenv");
      return 125;
    }
  }
  if (i == argc) {
    fprintf(stderr, "stdin_from: no command\n");
    return 125;
  }
  execvp(argv[i], argv + i);
  perror(argv[i]);
  return 127;
}
