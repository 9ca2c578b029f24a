# The start-up script (-script) that msxrun-openmsx gives openMSX: it runs a program on an
# MSX with the C-BIOS system ROMs, as fast as the host allows and with nothing rendered, and
# writes the text of the screen to a file (OPENMSX_SCREEN_TEXT in the environment), which
# msxrun-openmsx shows on its standard output, once the program has come to rest. The
# command given after it (-command) picks the run:
#   run_cartridge        the cartridge in slot A (-cart) starts as the machine boots;
#   run_bload_file FILE  FILE is loaded and started as MSX-BASIC's BLOAD "FILE",R does;
# and, before either, take_screenshot PICTURE saves a picture of the screen too (PNG), and
# type_keys KEYS types the bytes of the file KEYS on the machine's keyboard.
#
# The text of the screen is the name table of SCREEN 0 or 1 where the video chip has it (40 or 32
# characters a row, 24 rows): one line for each row up to the last that shows anything, without
# trailing blanks, with "?" for any character other than printable ASCII; for a graphic mode, a
# line that names it. The exit status: 0 when the program came to rest where
# it should (the cartridge in its own slot or waiting for a key in the BIOS's CHGET; the BLOAD
# program back in the caller that started it), 1 when it did not, the reason on standard error;
# 2 when this script itself failed.

set renderer none
set throttle off

# openMSX keeps Tcl's own standard output for its console, and opening /dev/stdout again
# would start a file of its own at the file's beginning, over what was written before. The
# text goes to a file of msxrun-openmsx's, which writes it through its own standard output.
set screen_output [open $env(OPENMSX_SCREEN_TEXT) w]
set screenshot_file ""

# With throttle off, ten seconds of the machine's time pass in about one second.
after realtime 30 {
  puts stderr "msxrun-openmsx: no verdict after 30 seconds"
  exit 2
}

proc hex4 {value} { format %04XH $value }

# Ends the run with a failure that the exit status 1 reports.
proc fail {reason} { throw {MSXRUN_OPENMSX FAILED} $reason }

# Runs the command (a list); a failure ends the run with status 1, any other error with status 2.
proc guarded {command} {
  try {
    uplevel #0 $command
  } trap {MSXRUN_OPENMSX FAILED} {reason} {
    finish 1 $reason
  } on error {message} {
    finish 2 "msxrun-openmsx.tcl: $message"
  }
}

# The rows of the screen's text: the name table of text 1 (SCREEN 0, 40 columns) or graphic 1
# (SCREEN 1, 32 columns) where the chip's registers place it, 24 rows, trailing blanks cut and
# any character but printable ASCII as "?", up to the last row that shows anything; for another
# mode, one line that names it, as msxrun -s writes it.
proc screen_rows {} {
  set text_1 [expr {([vdpreg 1] & 0x10) != 0}]
  set multicolour [expr {([vdpreg 1] & 0x08) != 0}]
  set graphic_2 [expr {([vdpreg 0] & 0x02) != 0}]
  if {$text_1 + $multicolour + $graphic_2 > 1} { return [list "(a mode the chip does not define: no text)"] }
  if {$graphic_2} { return [list "(graphic 2, SCREEN 2: no text)"] }
  if {$multicolour} { return [list "(multicolour, SCREEN 3: no text)"] }
  set columns [expr {$text_1 ? 40 : 32}]
  set names [debug read_block VRAM [expr {([vdpreg 2] & 0x0F) << 10}] [expr {24 * $columns}]]
  set rows {}
  for {set row 0} {$row < 24} {incr row} {
    set text [string range $names [expr {$row * $columns}] [expr {($row + 1) * $columns - 1}]]
    lappend rows [regsub -all {[^\x20-\x7E]} [string trimright $text " "] ?]
  }
  while {[llength $rows] > 0 && [lindex $rows end] eq ""} { set rows [lrange $rows 0 end-1] }
  return $rows
}

# Writes the screen and the reason, and ends openMSX with the status (exit only asks openMSX
# to end: the script runs on, so callers return after finish).
proc finish {status reason} {
  foreach row [screen_rows] { puts $::screen_output $row }
  flush $::screen_output
  if {$reason ne ""} { puts stderr "msxrun-openmsx: $reason" }
  if {$::screenshot_file eq ""} {
    exit $status
    return
  }
  # The renderer draws frames only while the machine runs at its own speed.
  set ::throttle on
  after realtime 0.5 [list save_screenshot_and_exit $status]
}

proc save_screenshot_and_exit {status} {
  if {[catch {screenshot -raw -doublesize $::screenshot_file} message]} {
    puts stderr "msxrun-openmsx: no picture: $message"
    set status 2
  }
  exit $status
}

proc take_screenshot {picture} {
  set ::screenshot_file $picture
  set ::renderer SDL
}

# The machine at rest loops on JR $ (18H FEH): C-BIOS once it has booted without a cartridge,
# the cartridge after its greeting, the BLOAD program's caller after the program returned.
proc loops_on_itself {} {
  set pc [reg pc]
  expr {[debug read memory $pc] == 0x18 && [debug read memory [expr {($pc + 1) & 0xFFFF}]] == 0xFE}
}

# The work area's pointers into the keyboard buffer: where the BIOS puts the next key, and where
# CHGET takes it.
set PUTPNT 0xF3F8
set GETPNT 0xF3FA

# A program at rest, once the keys asked for (-k) have all been typed, loops on itself or waits for
# a key in the BIOS's CHGET.
proc program_at_rest {} {
  expr {[keys_typed] && ([loops_on_itself] || [waits_in_chget])}
}

# Whether the program waits for a key in CHGET with none in the buffer. C-BIOS's CHGET (the
# address that the JP at 009FH leads to) calls a hook, saves two registers, then loops from 5
# bytes on: the buffer's pointers compared, EI, HALT until the next interrupt, JR back, up to 13H
# bytes on. Found on openMSX with C-BIOS_MSX1, a cartridge that calls CHGET: the PC sits at the
# byte after the HALT (11A0H there), between interrupts; C-BIOS's other machines have the same
# loop elsewhere.
proc waits_in_chget {} {
  if {[debug read memory 0x009F] != 0xC3} { return 0 }
  set entry [peek16 0x00A0]
  set pc [reg pc]
  expr {$pc >= $entry + 5 && $pc < $entry + 0x13 && [peek16 $::PUTPNT] == [peek16 $::GETPNT]}
}

# ---- Keys (-k) ----

# The keys to type, and where their typing is: none, given (not yet begun), waiting for the BIOS
# to scan the keyboard, being typed.
set keys ""
set keys_state none
# The last place of the BIOS's next key seen, and the time of the machine when it moved.
set last_put -1
set last_put_time 0
# Each key is typed within a tenth of a second of the machine's time; a second without a new one
# in the buffer means that all have been typed.
set quiet_after_keys 1.0

# The bytes of the file are typed on the machine's keyboard once the program has started. A line
# feed is the Enter key, and so are a CR and a CR LF, as msxrun takes its keys.
proc type_keys {file} {
  set channel [open $file r]
  fconfigure $channel -translation binary
  set bytes [read $channel]
  close $channel
  set ::keys [string map [list "\r\n" "\r" "\n" "\r"] $bytes]
  if {$::keys ne ""} { set ::keys_state given }
}

# Types the keys (openMSX's type) as soon as the BIOS scans the keyboard: at its next read of the
# keyboard's row (port A9H). C-BIOS begins some seconds after the machine starts; a key typed
# before that is lost.
proc begin_typing {} {
  if {$::keys_state ne "given"} return
  set ::keys_state waiting
  set ::keyboard_watch [debug set_watchpoint read_io 0xA9 {} start_typing]
}

proc start_typing {} {
  debug remove_watchpoint $::keyboard_watch
  set ::keys_state typing
  set ::last_put_time [machine_info time]
  guarded [list type $::keys]
}

# Whether the keys asked for have all been typed: none were, or no new key has come into the
# buffer for a while.
proc keys_typed {} {
  if {$::keys_state ne "typing"} { return [expr {$::keys_state eq "none"}] }
  set put [peek16 $::PUTPNT]
  if {$put != $::last_put} {
    set ::last_put $put
    set ::last_put_time [machine_info time]
  }
  expr {[machine_info time] - $::last_put_time >= $::quiet_after_keys}
}

# The machine's seconds that a wait for rest may take: the seconds given, and with keys to type,
# time for the BIOS to begin scanning the keyboard and for every key.
proc rest_budget {seconds} {
  if {$::keys eq ""} { return $seconds }
  expr {$seconds + 10 + 0.2 * [string length $::keys]}
}

# Runs the command (a list) at the first moment the test of rest (a command) finds the machine
# at rest, looked at every 10 ms of its time; fails when it is not at rest within the seconds.
proc when_at_rest {seconds rest command} {
  guarded [list check_rest $seconds $rest $command]
}

proc check_rest {seconds rest command} {
  if {[uplevel #0 $rest]} {
    uplevel #0 $command
  } elseif {$seconds <= 0} {
    fail "no rest: the program still runs, at [hex4 [reg pc]]"
  } else {
    after time 0.01 [list when_at_rest [expr {$seconds - 0.01}] $rest $command]
  }
}

# ---- A cartridge ----

proc run_cartridge {} { guarded start_cartridge }

proc start_cartridge {} {
  lassign [machine_info external_slot slota] slot _ image
  if {$image eq ""} { error "no cartridge in slot A" }
  begin_typing
  when_at_rest [rest_budget 10] program_at_rest [list cartridge_at_rest $slot]
}

proc cartridge_at_rest {slot} {
  if {![pc_in_slot $slot] && ![waits_in_chget]} {
    fail "the machine rests at [hex4 [reg pc]], outside the cartridge"
  }
  finish 0 ""
}

# ---- A BLOAD file ----

# The caller that stands in for BLOAD's ,R, in RAM above the programs of the tests: it sets
# SCREEN 1 with WIDTH 32 and calls the run address; when the program returns, the caller rests.
set caller_address 0xE000

#   E000 ld   a,32
#   E002 ld   (0F3AFh),a  ; LINL32: WIDTH 32
#   E005 call 006Fh       ; INIT32: SCREEN 1, cleared
#   E008 call run address
#   E00B jr   $           ; where the program returns to
proc caller_code {run_address} {
  binary format {c2 c s c s c s c2} {0x3E 32} 0x32 0xF3AF 0xCD 0x006F 0xCD $run_address {0x18 0xFE}
}
set caller_rest [expr {$caller_address + 11}]

# The load address, the run address and the data of a BLOAD file: FEH, then the load address,
# the load size and the run address, each low byte first, then the data. All the data after the
# header are loaded, whatever the load size says, as msxrun loads them.
proc read_bload_file {file} {
  set channel [open $file r]
  fconfigure $channel -translation binary
  set bytes [read $channel]
  close $channel
  if {[string length $bytes] < 7} {
    fail "not a BLOAD file: [string length $bytes] bytes, shorter than its 7-byte header"
  }
  binary scan $bytes cusususu identifier load_address load_size run_address
  if {$identifier != 0xFE} { fail [format "not a BLOAD file: it begins with %02XH, not FEH" $identifier] }
  list $load_address $run_address [string range $bytes 7 end]
}

# Writes the bytes at the address as the Z80 sees memory, through the slots it has selected,
# and fails unless they all land in RAM. C-BIOS at rest selects RAM from 8000H up, as MSX-BASIC
# does.
proc write_ram {address bytes} {
  set length [string length $bytes]
  if {$address + $length > 0x10000} { fail "the $length bytes from [hex4 $address] run past FFFFH" }
  debug write_block memory $address $bytes
  if {[debug read_block memory $address $length] ne $bytes} {
    fail "the $length bytes from [hex4 $address] do not all land in RAM"
  }
}

proc run_bload_file {file} { guarded [list load_bload_file $file] }

proc load_bload_file {file} {
  set program [read_bload_file $file]
  when_at_rest 10 loops_on_itself [list start_bload_program {*}$program]
}

proc start_bload_program {load_address run_address data} {
  write_ram $load_address $data
  write_ram $::caller_address [caller_code $run_address]
  reg pc $::caller_address
  begin_typing
  when_at_rest [rest_budget 2] program_at_rest bload_program_at_rest
}

proc bload_program_at_rest {} {
  if {[waits_in_chget]} {
    fail "the program did not return: it waits for a key in CHGET, at [hex4 [reg pc]]"
  }
  if {[reg pc] != $::caller_rest} {
    fail "the program did not return: the machine rests at [hex4 [reg pc]]"
  }
  finish 0 ""
}
