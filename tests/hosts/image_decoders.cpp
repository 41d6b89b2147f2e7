/*
 * Turns captured terminal output and PNG bytes back into pixels or parsed fields, so that a test
 * can compare them with what was meant to be shown. The PNG and sixel paths end in a picture
 * stored row by row from the top. The kitty and iTerm2 paths only take the escape sequence apart:
 * kitty's joined payload stays as it was sent, while the iTerm2 file is already decoded from
 * base64. Malformed input that is detected ends in an exception, not a partial result.
 */
#include "tests/hosts/image_decoders.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tests/snapshot/png_reader.h"

namespace decoded {

using planeview::rgb;

std::string from_base64(const std::string& text)
{
    // A character's position here is its 6-bit value.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const auto value = alphabet.find(c);
        if (value == std::string::npos)
            throw std::runtime_error("not base64");
        bits = (bits << 6) | static_cast<unsigned>(value);
        // count is the number of bits not yet written out. After "TW" it is 12, so one byte leaves
        // from the top and 4 bits wait for the next character.
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFFu);
        }
    }
    return bytes;
}

namespace {

// Reads decimal digits from at and leaves at on the first character after them, so callers step
// over separators themselves.
int number_at(const std::string& text, std::size_t& at)
{
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        throw std::runtime_error("number expected in sixels at " + std::to_string(at));
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        value = value * 10 + (text[at++] - '0');
    return value;
}

std::map<std::string, std::string> key_values(const std::string& text, char separator)
{
    std::map<std::string, std::string> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        const std::string pair = text.substr(at, end - at);
        // A pair without '=' becomes a key with an empty value. For an empty pair, size() - 1
        // wraps to the largest value and the + 1 brings it back to 0, so substr stays in range.
        keys[pair.substr(0, pair.find('='))] = pair.substr(std::min(pair.find('='), pair.size() - 1) + 1);
        at = end + 1;
    }
    return keys;
}

} // namespace

picture from_png(const std::string& file)
{
    const planeview::testing_png::image decoded = planeview::testing_png::decode_png(file);
    picture result;
    result.width = decoded.width;
    result.height = decoded.height;
    for (int y = 0; y < decoded.height; ++y)
        for (int x = 0; x < decoded.width; ++x) {
            const std::uint8_t* p = decoded.at(x, y);
            result.pixels.emplace_back(decoded.channels >= 3 ? rgb{p[0], p[1], p[2]} : rgb{p[0], p[0], p[0]});
        }
    return result;
}

kitty_commands parse_kitty(const std::string& out)
{
    kitty_commands commands;
    std::size_t at = 0;
    while ((at = out.find("\033_G", at)) != std::string::npos) {
        const std::size_t end = out.find("\033\\", at);
        if (end == std::string::npos)
            throw std::runtime_error("unterminated kitty command");
        // The 3 skips ESC, '_' and 'G'; the body runs up to the closing ESC backslash.
        const std::string body = out.substr(at + 3, end - at - 3);
        // Without a semicolon the whole body is keys and there is no payload.
        const std::size_t semicolon = std::min(body.find(';'), body.size());
        if (commands.count++ == 0)
            commands.keys = key_values(body.substr(0, semicolon), ',');
        if (semicolon < body.size()) {
            const std::string chunk = body.substr(semicolon + 1);
            commands.longest_chunk = std::max(commands.longest_chunk, chunk.size());
            commands.payload += chunk;
        }
        at = end + 2;
    }
    return commands;
}

picture from_sixels(const std::string& out)
{
    // A failed find gives npos, and a search from npos fails too, so one check after all three is
    // enough.
    const std::size_t start = out.find("\033P");
    const std::size_t q = out.find('q', start);
    const std::size_t end = out.find("\033\\", q);
    if (start == std::string::npos || q == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no sixel image");
    const std::string data = out.substr(q + 1, end - q - 1);
    std::size_t at = 0;
    if (data.empty() || data[0] != '"')
        throw std::runtime_error("no raster attributes");
    ++at;
    // The first two raster numbers are read only to get past them; the next two are width and
    // height.
    number_at(data, at);
    ++at;
    number_at(data, at);
    ++at;
    picture image;
    image.width = number_at(data, at);
    ++at;
    image.height = number_at(data, at);
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), std::nullopt);

    std::map<int, rgb> registers;
    int colour = 0, x = 0, band = 0;
    // Adding 50 rounds to nearest: 50 percent gives 12800 / 100 = 128.
    const auto to_byte = [](int percent) { return static_cast<std::uint8_t>((percent * 255 + 50) / 100); };
    const auto put = [&](char c, int count) {
        // Bit 0 is the top row of the six. 'A' is 65, so bits is 2 and in band 2 it draws y = 13.
        // '?' gives 0 and only moves x.
        const int bits = c - 63;
        for (int i = 0; i < count; ++i, ++x)
            for (int r = 0; r < 6; ++r)
                if (bits & (1 << r)) {
                    const int y = band * 6 + r;
                    if (x >= image.width || y >= image.height)
                        throw std::runtime_error("a pixel beyond the raster at " + std::to_string(x) + "," +
                                                 std::to_string(y));
                    image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                 static_cast<std::size_t>(x)] = registers.at(colour);
                }
    };
    while (at < data.size()) {
        const char c = data[at];
        if (c == '#') {
            ++at;
            colour = number_at(data, at);
            // A number alone selects a register; with ";2;r;g;b" after it the register is defined
            // as well.
            if (at < data.size() && data[at] == ';') {
                ++at;
                if (number_at(data, at) != 2)
                    throw std::runtime_error("colour not RGB");
                int channel[3];
                for (int& v : channel) {
                    ++at;
                    v = number_at(data, at);
                }
                registers[colour] = rgb{to_byte(channel[0]), to_byte(channel[1]), to_byte(channel[2])};
            }
        } else if (c == '!') {
            ++at;
            const int count = number_at(data, at);
            put(data[at++], count);
        } else if (c == '$') {
            // Back to the left edge of the same band, so another colour can be drawn over it.
            x = 0;
            ++at;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++at;
        } else if (c >= 63 && c <= 126) {
            put(c, 1);
            ++at;
        } else {
            throw std::runtime_error(std::string("unexpected byte in sixels: ") + c);
        }
    }
    return image;
}

iterm2_file parse_iterm2(const std::string& out)
{
    const std::string start = "\033]1337;File=";
    const std::size_t at = out.find(start);
    const std::size_t colon = out.find(':', at);
    const std::size_t end = out.find('\a', colon);
    if (at == std::string::npos || colon == std::string::npos || end == std::string::npos)
        throw std::runtime_error("no iTerm2 image");
    iterm2_file image;
    image.arguments = key_values(out.substr(at + start.size(), colon - at - start.size()), ';');
    // The payload lies between the first colon after the marker and the BEL.
    image.file = from_base64(out.substr(colon + 1, end - colon - 1));
    return image;
}

} // namespace decoded
