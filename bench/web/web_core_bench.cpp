// The web core's render call (render loop and frame read-back) built natively: the baseline of
// bench/web_bench.sh, timed the way the page times its WebAssembly build. Prints one JSON line.
//   web_core_bench KIND FILE [BATCHES]      KIND: raw, stream or pgm
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "web/core/web_core.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_core_bench raw|stream|pgm FILE [BATCHES]\n");
        return 2;
    }
    const std::string kind_name = argv[1];
    const int kind = kind_name == "stream" ? pv_kind_stream : kind_name == "pgm" ? pv_kind_pgm : pv_kind_raw;
    std::FILE* file = std::fopen(argv[2], "rb");
    if (!file) {
        std::fprintf(stderr, "web_core_bench: cannot open %s\n", argv[2]);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(file);

    const long asked = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 50;
    const int batches = static_cast<int>(std::clamp(asked, 1L, 100000L));
    constexpr int per_batch = 20;
    pv_screen* screen = pv_screen_create();
    int rows = 0;
    std::vector<double> ms;
    for (int b = 0; b < batches; ++b) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < per_batch; ++i)
            rows = pv_render(screen, kind, bytes.data(), bytes.size());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        ms.push_back(took.count() / per_batch);
    }
    pv_screen_destroy(screen);
    std::sort(ms.begin(), ms.end());
    std::printf("{\"rows\": %d, \"best_ms\": %.4f, \"median_ms\": %.4f}\n", rows, ms.front(), ms[ms.size() / 2]);
    return rows >= 0 ? 0 : 1;
}
