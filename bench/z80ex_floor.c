/* The floor for any emulator built on libz80ex: the program of bench/msxrun.sh run by z80ex
 * alone, a flat 64 KiB of memory and nothing else, for as many steps as its first argument says;
 * each step counts the wait an MSX adds to an opcode fetch, as msxrun does. It prints the
 * T-states run. bench/msxrun.sh builds it statically and times msxrun against it. */
#include <stdio.h>
#include <stdlib.h>
#include <z80ex/z80ex.h>

static unsigned char memory[65536];

static Z80EX_BYTE read_memory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int m1, void* data) {
  (void)cpu, (void)m1, (void)data;
  return memory[address];
}
static void write_memory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
  (void)cpu, (void)data;
  memory[address] = value;
}
static Z80EX_BYTE read_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* data) {
  (void)cpu, (void)port, (void)data;
  return 0xFF;
}
static void write_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* data) {
  (void)cpu, (void)port, (void)value, (void)data;
}
static Z80EX_BYTE interrupt_vector(Z80EX_CONTEXT* cpu, void* data) {
  (void)cpu, (void)data;
  return 0xFF;
}

/* argv[1]: steps; argv[2]: a BLOAD file, its data loaded at its load address and run from its
 * run address. */
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* file = fopen(argv[2], "rb");
  unsigned char header[7];
  if (file == NULL || fread(header, 1, 7, file) != 7) return 2;
  unsigned load = header[1] | header[2] << 8, start = header[5] | header[6] << 8;
  if (fread(memory + load, 1, sizeof memory - load, file) == 0) return 2;
  Z80EX_CONTEXT* cpu =
      z80ex_create(read_memory, NULL, write_memory, NULL, read_port, NULL, write_port, NULL, interrupt_vector, NULL);
  z80ex_set_reg(cpu, regPC, (Z80EX_WORD)start);
  unsigned long long steps = strtoull(argv[1], NULL, 10), t_states = 0;
  for (unsigned long long step = 0; step < steps; ++step) t_states += (unsigned)z80ex_step(cpu) + 1;
  printf("%llu\n", t_states);
  return 0;
}
