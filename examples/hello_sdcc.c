/* hello_sdcc.c - a 16 KiB MSX cartridge (ROM at 4000H to 7FFFH) written in C
   for SDCC: it prints a greeting through the BIOS routine CHPUT (00A2H) and
   stays there.

   Build it into the ROM image with SDCC (no start-up code of its own: the
   cartridge header starts main) and quilmore:

     sdcc -mz80 --code-loc 0x4010 --data-loc 0xC000 --no-std-crt0 hello_sdcc.c
     quilmorea -s4000 -e7FFF -o hello_sdcc.rom hello_sdcc.ihx

   quilmore fills the bytes that no record sets with 00H, where SDCC's makebin
   fills them with FFH; docs/other-tools.md of the toolset shows how to get FFH. */

void chput(char c);

/* At 4010H, the first code (--code-loc): the header's init address. */
void main(void) {
  const char* p;
  for (p = "Hello from SDCC!\r\n"; *p; p++) chput(*p);
  for (;;) {}
}

/* The character arrives in register A, where CHPUT takes it. */
void chput(char c) __naked {
  (void)c;
  __asm jp 0x00A2 __endasm;
}

/* The cartridge header: "AB" and the init address, 4010H. */
const __at(0x4000) unsigned char header[] = {'A', 'B', 0x10, 0x40};
