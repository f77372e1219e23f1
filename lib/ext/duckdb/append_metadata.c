/* Makes a DuckDB extension of a module: the module's bytes, then the 512
 * bytes of metadata that DuckDB reads at the end of an extension before it
 * loads one. Their first 256 bytes are eight fields of 32 bytes each, NUL
 * padded, the last field first: three unused, the kind of ABI ("C_STRUCT",
 * DuckDB's stable C API), the extension's version, the version of the C API,
 * the platform ("linux_amd64"), and the magic "4"; the last 256 bytes are
 * the signature, zeros for an extension that is not signed, which DuckDB
 * loads where allow_unsigned_extensions is set.
 *
 *   append_metadata MODULE EXTENSION PLATFORM C_API_VERSION VERSION */
#include <stdio.h>
#include <string.h>

enum { fieldSize = 32, fields = 8, signatureSize = 256 };

int main(int argc, char **argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: append_metadata MODULE EXTENSION PLATFORM C_API_VERSION VERSION\n");
    return 2;
  }
  const char *values[fields] = {"", "", "", "C_STRUCT", argv[5], argv[4], argv[3], "4"};
  char metadata[fields * fieldSize + signatureSize] = {0};
  for (int i = 0; i < fields; ++i) {
    const size_t size = strlen(values[i]);
    if (size > fieldSize) {
      fprintf(stderr, "append_metadata: %s is longer than %d bytes\n", values[i], fieldSize);
      return 1;
    }
    memcpy(metadata + i * fieldSize, values[i], size);
  }
  FILE *in = fopen(argv[1], "rb");
  FILE *out = in == NULL ? NULL : fopen(argv[2], "wb");
  if (out == NULL) {
    perror(in == NULL ? argv[1] : argv[2]);
    return 1;
  }
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) {
    if (fwrite(buffer, 1, got, out) != got) break;
  }
  const int failed = ferror(in) || fwrite(metadata, 1, sizeof metadata, out) != sizeof metadata;
  if (fclose(out) != 0 || failed) {
    fprintf(stderr, "append_metadata: could not write %s\n", argv[2]);
    remove(argv[2]);
    return 1;
  }
  fclose(in);
  return 0;
}
