// The bytes of the files the tools read and write, made for the tests: programs, BLOAD headers
// and Intel HEX files. No GoogleTest here: the fuzz targets may use these too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes of a program of that length, each differing from the one before, so that a copy that is
// shifted or cut short shows.
std::string program_bytes(std::size_t length);

// The 7-byte header of an MSX-BASIC BLOAD file: the identifier FEH, then the load address, the
// load size and the run address, each low byte first.
std::string bload_header(std::uint16_t load_address, std::uint16_t load_size, std::uint16_t run_address);

// One Intel HEX record line from its hexadecimal digits as written (byte count, address,
// record type, data): a colon in front, and after them the checksum that makes all the bytes
// add up to zero modulo 256 and a line feed.
std::string intel_hex_line(std::string_view digits);

// The record of the type (00 data, 01 end of file, 02 segment address) for the address, holding
// the data bytes.
std::string intel_hex_record(unsigned address, std::string_view data, unsigned type = 0);

// The end-of-file record. A plain constant, so that tests may build constants of their own from
// it before main runs.
inline constexpr char INTEL_HEX_END_OF_FILE[] = ":00000001FF\n";

// A HEX file that holds the bytes from the address on, in records of 16 bytes, then the
// end-of-file record; each line ends in a line feed.
std::string intel_hex_file(unsigned first_address, std::string_view bytes);
