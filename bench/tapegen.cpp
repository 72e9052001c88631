// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the large sample tapes the peer comparison script converts:
// bench_tapegen tap FILE BLOCKS DATASIZE | bench_tapegen csw FILE PULSES |
// bench_tapegen sna128 FILE

#include "tapesamples.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr
            << "usage: bench_tapegen tap FILE BLOCKS DATASIZE | bench_tapegen csw FILE PULSES | "
               "bench_tapegen sna128 FILE\n";
        return 2;
    }
    std::string kind = argv[1];
    TByteBuffer bytes;
    if (kind == "tap" && argc == 5)
        bytes = MakeLargeTap(std::atoi(argv[3]), std::atoi(argv[4]));
    else if (kind == "csw" && argc == 4)
        bytes = MakeLargeCsw(std::atoll(argv[3]));
    else if (kind == "sna128" && argc == 3)
        bytes = Make128kSna();
    else {
        std::cerr << "bench_tapegen: unknown arguments\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
