// The web core's C interface built natively: for each argument KIND:FILE (KIND raw, stream, pgm or
// auto), renders the file on one machine kept from file to file and writes to standard output the
// kind chosen (1 byte), the rows drawn (4 bytes, little-endian, -1 for no picture) and then the
// 640 x 225 levels and the sheet's cell of them in the gray and the Z-100 palette (RGBA each), or the
// problem's length (2 bytes) and text. The WebAssembly build must give the same.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "web/core/web_core.h"

namespace {

bool read_file(const char* path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bytes.clear();
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

int kind_named(const std::string& name)
{
    if (name == "raw")
        return pv_kind_raw;
    if (name == "stream")
        return pv_kind_stream;
    if (name == "pgm")
        return pv_kind_pgm;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    pv_screen* screen = pv_screen_create();
    std::vector<std::uint8_t> bytes;
    for (int i = 1; i < argc; ++i) {
        const char* colon = std::strchr(argv[i], ':');
        if (!colon) {
            std::fprintf(stderr, "usage: core_frames KIND:FILE...\n");
            return 2;
        }
        const std::string kind_name(argv[i], static_cast<std::size_t>(colon - argv[i]));
        const char* path = colon + 1;
        if (!read_file(path, bytes)) {
            std::fprintf(stderr, "core_frames: cannot read %s\n", path);
            return 1;
        }
        const char* slash = std::strrchr(path, '/');
        const int kind = kind_name == "auto"
                             ? pv_input_kind(pv_read_auto, slash ? slash + 1 : path, bytes.data(), bytes.size())
                             : kind_named(kind_name);
        const auto kind_byte = static_cast<std::uint8_t>(kind);
        const std::int32_t rows = pv_render(screen, kind, bytes.data(), bytes.size());
        std::uint8_t rows_bytes[4];
        for (int b = 0; b < 4; ++b)
            rows_bytes[b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(rows) >> (8 * b));
        std::fwrite(&kind_byte, 1, 1, stdout);
        std::fwrite(rows_bytes, 1, 4, stdout);
        if (rows >= 0) {
            const std::size_t levels =
                static_cast<std::size_t>(pv_frame_width()) * static_cast<std::size_t>(pv_frame_height());
            std::fwrite(pv_levels(screen), 1, levels, stdout);
            std::vector<std::uint8_t> cell(static_cast<std::size_t>(pv_cell_width()) *
                                           static_cast<std::size_t>(pv_cell_height()) * 4);
            for (const int palette : {0, 1}) {
                pv_cell(pv_levels(screen), palette, cell.data());
                std::fwrite(cell.data(), 1, cell.size(), stdout);
            }
        } else {
            const std::size_t length = std::strlen(pv_problem());
            const std::uint8_t length_bytes[2] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
            std::fwrite(length_bytes, 1, 2, stdout);
            std::fwrite(pv_problem(), 1, length, stdout);
        }
    }
    pv_screen_destroy(screen);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
