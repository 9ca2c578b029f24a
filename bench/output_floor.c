/* The floor for any program that reads a HEX file and writes an image: it reads the whole file
 * in 128 KiB blocks and writes 64 KiB of it to the output, created or emptied in place, with no
 * other work. bench/output_files.sh builds it statically and times quilmore against it. */
#include <fcntl.h>
#include <unistd.h>

static char bytes[1 << 17];

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int in = open(argv[1], O_RDONLY);
  ssize_t n;
  while ((n = read(in, bytes, sizeof bytes)) > 0) {}
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  return out < 0 || write(out, bytes, 1 << 16) != 1 << 16 || close(out) != 0;
}
