/*
 * multibyte_probe: dump what MultiByteToWideChar gives for every one-byte
 * and every two-byte input in one code page.
 *
 * Usage: multibyte_probe.exe CODEPAGE > cpCODEPAGE.bin
 *
 * Output (stdout, binary), one record per input, in this order:
 *   - the 256 one-byte inputs 00..FF;
 *   - the 65,536 two-byte inputs, first byte 00..FF (outer loop),
 *     second byte 00..FF (inner loop).
 * A record is one byte N, the number of UTF-16 code units returned
 * (0 when the call fails), followed by N code units, each as two bytes,
 * little-endian.
 *
 * Nothing but records goes to stdout; diagnostics go to stderr.
 * Built by make_reference.sh with x86_64-w64-mingw32-gcc -O2.
 */
#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#define MAX_UNITS 16

static int write_record(FILE* out, const unsigned char* input, int length, UINT code_page) {
  WCHAR units[MAX_UNITS];
  unsigned char record[1 + 2 * MAX_UNITS];
  int count;
  int i;

  count = MultiByteToWideChar(code_page, 0, (LPCCH)input, length, units, MAX_UNITS);
  if (count < 0 || count > MAX_UNITS) count = 0;

  record[0] = (unsigned char)count;
  for (i = 0; i < count; ++i) {
    record[1 + 2 * i] = (unsigned char)(units[i] & 0xFF);
    record[2 + 2 * i] = (unsigned char)((units[i] >> 8) & 0xFF);
  }
  if (fwrite(record, 1, (size_t)(1 + 2 * count), out) != (size_t)(1 + 2 * count)) {
    fprintf(stderr, "multibyte_probe: write failed\n");
    return -1;
  }
  return 0;
}

int main(int argc, char** argv) {
  unsigned char input[2];
  unsigned long parsed;
  char* end;
  UINT code_page;
  int first;
  int second;

  if (argc != 2) {
    fprintf(stderr, "usage: multibyte_probe CODEPAGE\n");
    return 2;
  }

  errno = 0;
  parsed = strtoul(argv[1], &end, 10);
  if (errno != 0 || end == argv[1] || *end != '\0' || parsed == 0 || parsed > 65535) {
    fprintf(stderr, "multibyte_probe: bad code page '%s'\n", argv[1]);
    return 2;
  }
  code_page = (UINT)parsed;

  if (!IsValidCodePage(code_page)) {
    fprintf(stderr, "multibyte_probe: code page %u is not installed\n", code_page);
    return 1;
  }

  if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
    fprintf(stderr, "multibyte_probe: cannot set stdout to binary\n");
    return 1;
  }

  for (first = 0; first < 256; ++first) {
    input[0] = (unsigned char)first;
    if (write_record(stdout, input, 1, code_page) != 0) return 1;
  }

  for (first = 0; first < 256; ++first) {
    for (second = 0; second < 256; ++second) {
      input[0] = (unsigned char)first;
      input[1] = (unsigned char)second;
      if (write_record(stdout, input, 2, code_page) != 0) return 1;
    }
  }

  if (fflush(stdout) != 0) {
    fprintf(stderr, "multibyte_probe: flush failed\n");
    return 1;
  }
  return 0;
}
