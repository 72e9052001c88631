// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the large TZX image of the benchmarks to a file.
// usage: bench_tzxgen OUT PAIRS DATASIZE

#include "tzxsamples.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_tzxgen OUT PAIRS DATASIZE\n");
        return 2;
    }
    TByteBuffer bytes = MakeLargeTzx(std::atoi(argv[2]), std::atoi(argv[3]));
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return 1;
    return std::fclose(out) == 0 ? 0 : 1;
}
