// For the tests: the files the machine runs, made from Z80 code given as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// The bytes, each given as a number.
std::string bytes(std::initializer_list<int> values);

// A BLOAD file as fennawick writes it: its header (the middle word the data's size), then the
// data, loaded at the load address and run from the run address.
std::string bload(std::uint16_t load_address, std::uint16_t run_address, const std::string& data);

// A cartridge image of the size: "AB", the INIT address, then the code from the image's 16th
// byte on, and the bytes of extra at their offsets; 00H elsewhere.
std::string cartridge(std::size_t size, std::uint16_t init, const std::string& code,
    std::initializer_list<std::pair<std::size_t, std::string>> extra = {});

// Code that prints the bytes at the addresses with CHPUT, then returns.
std::string print_bytes_at(std::initializer_list<int> addresses);
