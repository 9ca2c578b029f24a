/* The floor for any program that reads a text file and writes it with CR LF line ends: a
 * minimal loop that reads 128 KiB blocks and turns each LF into CR LF (memchr and memcpy),
 * with no other work. bench/sorn.sh builds it and times sorn against it and against cat. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static char in[1 << 17];
static char out[1 << 18];

int main(int argc, char** argv) {
  int fd = argc > 1 ? open(argv[1], O_RDONLY) : 0;
  ssize_t n;
  while ((n = read(fd, in, sizeof in)) > 0) {
    char *o = out, *p = in, *end = in + n, *lf;
    while ((lf = memchr(p, '\n', (size_t)(end - p))) != NULL) {
      memcpy(o, p, (size_t)(lf - p));
      o += lf - p;
      *o++ = '\r';
      *o++ = '\n';
      p = lf + 1;
    }
    memcpy(o, p, (size_t)(end - p));
    o += end - p;
    if (write(1, out, (size_t)(o - out)) < 0) return 1;
  }
  return 0;
}
