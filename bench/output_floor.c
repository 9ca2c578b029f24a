/* The floor for any program that reads a HEX file and writes an image safely: it reads the whole
 * file in 128 KiB blocks and writes 64 KiB of it to a temporary file beside the output, made with
 * O_EXCL, gives it the permissions of a new file, closes it and renames it over the output, with
 * no other work. bench/output_files.sh builds it statically and times quilmore against it. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

static char bytes[1 << 17];

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  ssize_t n;
  while ((n = read(in, bytes, sizeof bytes)) > 0) {}
  char temporary[64];
  snprintf(temporary, sizeof temporary, ".floor%ld", (long)getpid());
  int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (out < 0) return 1;
  if (write(out, bytes, 1 << 16) != 1 << 16 || fchmod(out, 0644) != 0 || close(out) != 0 ||
      rename(temporary, argv[2]) != 0) {
    unlink(temporary);
    return 1;
  }
  return 0;
}
