; hello_rom.asm - a cartridge that greets from the MSX's screen.
;
; A 16 KiB ROM at 4000h. When the MSX starts, its BIOS finds the "AB" header
; of the cartridge and calls the init address. Assemble the source, then cut
; the image of the whole cartridge out of the HEX file:
;	pasmo --nocase --hex hello_rom.asm hello_rom.hex
;	quilmorea -s4000 -e7FFF -o hello.rom hello_rom.hex
; The bytes up to 7FFFh that the program leaves unused come out as 00h.

CHPUT	equ	00A2h		; BIOS: a character to the screen
INIT32	equ	006Fh		; BIOS: SCREEN 1, cleared
LINL32	equ	0F3AFh		; system variable: the width of SCREEN 1

	org	4000h
	db	"AB"		; the cartridge header: its identifier,
	dw	init		; the address the BIOS calls at start-up,
	dw	0		; no CALL statements,
	dw	0		; no device,
	dw	0		; no BASIC program,
	ds	6		; six reserved bytes

init:
	ld	a,32		; WIDTH 32: the greeting fits on one line
	ld	(LINL32),a
	call	INIT32
	ld	hl,message
next_character:
	ld	a,(hl)
	or	a
	jr	z,stay
	call	CHPUT
	inc	hl
	jr	next_character
stay:
	jr	stay		; a cartridge keeps the machine: nothing to return to

message:
	db	"Hello from the tov MSX toolset!",0dh,0ah
	db	"(from a cartridge at 4000H)",0dh,0ah,0
	end
