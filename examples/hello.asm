; hello.asm - prints a greeting, on MSX-DOS or CP/M, or from MSX-BASIC.
;
; One source for both targets: prepare it with sorn first,
;	sorn hello.asm -cpm   > hello_cpm.asm	(a .COM program at 0100h)
;	sorn hello.asm -basic > hello_basic.asm	(a BLOAD program at 8100h)
; then assemble the prepared source.
;
; The program begins with four spare bytes. fennawick can plant a jump
; there: -j<address> a JP to any entry, -b the jump into the start-up code
; of the C run-time. Unused, they are four NOPs and the program runs on.

	IF CPM
	org	0100h
	ENDIF
	IF BASIC
	org	8100h
	ENDIF

jump_slot:
	nop
	nop
	nop
	nop
start:
	ld	hl,message
next_character:
	ld	a,(hl)
	or	a
	jr	z,finished
	push	hl
	IF CPM
	ld	e,a
	ld	c,2		; BDOS function 2: console output
	call	0005h
	ENDIF
	IF NOT CPM
	call	00A2h		; BIOS CHPUT: character to the screen
	ENDIF
	pop	hl
	inc	hl
	jr	next_character
finished:
	IF CPM
	jp	0000h		; back to the system
	ENDIF
	IF BASIC
	ret			; back to BASIC
	ENDIF

message:
	db	"Hello from the tov MSX toolset!",0dh,0ah,0
	end
