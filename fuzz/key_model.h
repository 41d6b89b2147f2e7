// A model of what a terminal sends, written from the shapes of keys and answers rather than from the
// scanner: key presses, answers and malformed or cut sequences are built one by one from the fuzzer's
// bytes, each with what it must give (a key and its code, or an answer to skip) and its bytes, so that
// where each one ends is known. Codes: a character below 256 its own, the Escape key alone 27, any
// other key (sequences, Alt+key, characters from U+0100) 32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/byte_source.h"

namespace fuzzing {

struct model_key {
    bool answer = false;  // an answer to a query, no key
    int code = 0;         // the key's code (0 for an answer)
    std::string bytes;
    bool operator==(const model_key&) const = default;
};

struct key_model {
    std::string sent;
    std::vector<model_key> keys;  // the pieces of sent, in order
};

namespace key_grammar {

constexpr int escape_code = 27;
constexpr int other_code = 32;
constexpr char esc = '\033';

inline std::string utf8(char32_t code)
{
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | code >> 6);
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += static_cast<char>(0xE0 | code >> 12);
        s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | code >> 18);
        s += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

// A well-formed character from U+0080 on, surrogates left out.
inline char32_t wide_character(byte_source& in)
{
    const std::uint32_t n = in.byte() | in.byte() << 8 | in.byte() << 16;
    switch (in.below(3)) {
    case 0:
        return 0x80 + n % 0x780;  // two bytes; below U+0100 a code of its own
    case 1: {
        const char32_t c = 0x800 + n % 0xF800;
        return c >= 0xD800 && c <= 0xDFFF ? c + 0x800 : c;
    }
    default:
        return 0x10000 + n % 0x100000;
    }
}

// Parameter bytes (0x30-0x3F) and intermediates (0x20-0x2F) of a CSI or SS3 sequence.
inline std::string control_body(byte_source& in)
{
    std::string s;
    for (std::size_t n = in.below(6); n > 0; --n)
        s += in.one_of("0123456789;:<=>?");
    if (in.below(4) == 0)
        s += static_cast<char>(0x20 + in.below(16));
    return s;
}

// A byte that ends a CSI or SS3 sequence (0x40-0x7E).
inline char final_byte(byte_source& in) { return static_cast<char>(0x40 + in.below(0x3F)); }

// An answer's shape among CSI sequences: device attributes (? or > first, c), window reports (t),
// status reports (n).
inline bool answer_shaped(std::string_view body, char final)
{
    const bool marked = !body.empty() && (body[0] == '?' || body[0] == '>');
    return (marked && final == 'c') || final == 't' || final == 'n';
}

// ESC [ or ESC O, body and final; answer says whether it is an answer.
inline std::string control_sequence(byte_source& in, bool& answer)
{
    const bool csi = in.below(3) != 0;
    std::string body = control_body(in);
    char final = final_byte(in);
    if (csi && body.empty() && final == '[')
        final = 'A';  // ESC [ [ is the Linux console's F key, a form of its own
    answer = csi && answer_shaped(body, final);
    return std::string{esc, csi ? '[' : 'O'} + body + final;
}

// A string sequence, ended by ESC \ (an OSC by BEL too): an answer.
inline std::string string_sequence(byte_source& in)
{
    const char opener = in.one_of("P_]^X");
    std::string s{esc, opener};
    for (std::size_t n = in.below(12); n > 0; --n) {
        char c = static_cast<char>(in.byte());
        if (c == esc || (opener == ']' && c == '\a'))
            c = 'x';
        s += c;
    }
    if (opener == ']' && in.below(2) == 0)
        return s + '\a';
    return s + esc + '\\';
}

class generator {
public:
    explicit generator(byte_source& in) : in_(in) {}

    key_model run()
    {
        while (!in_.empty() && model_.keys.size() < 64) {
            if (in_.below(16) == 0) {
                cut_at_end();
                break;
            }
            any_key();
        }
        return model_;
    }

private:
    void add(bool answer, int code, std::string bytes)
    {
        model_.sent += bytes;
        model_.keys.push_back({answer, answer ? 0 : code, std::move(bytes)});
    }

    // Any key or answer.
    void any_key()
    {
        switch (in_.below(4)) {
        case 0:
            printable();
            return;
        default:
            outside_printables();
            return;
        }
    }

    void printable()
    {
        const char c = static_cast<char>(0x20 + in_.below(0x5F));
        add(false, static_cast<unsigned char>(c), std::string(1, c));
    }

    // A key or answer whose first byte is no printable ASCII (0x20-0x7E): one that may stand right after
    // a malformed sequence, and ends it.
    void outside_printables()
    {
        switch (in_.below(9)) {
        case 0: {  // a control byte or DEL
            char c = static_cast<char>(in_.below(0x21));
            c = c == 0x20 ? '\x7F' : c == esc ? '\r' : c;
            add(false, static_cast<unsigned char>(c), std::string(1, c));
            return;
        }
        case 1: {  // a character from U+0080 on
            const char32_t c = wide_character(in_);
            add(false, c < 0x100 ? static_cast<int>(c) : other_code, utf8(c));
            return;
        }
        case 2: {  // a byte that leads no character: itself (a Latin-1 terminal)
            const int b = in_.below(2) ? 0x80 + static_cast<int>(in_.below(0x42)) : 0xF5 + static_cast<int>(in_.below(11));
            add(false, b, std::string(1, static_cast<char>(b)));
            return;
        }
        case 3: {  // CSI or SS3: a key, or an answer
            bool answer = false;
            std::string s = control_sequence(in_, answer);
            add(answer, other_code, std::move(s));
            return;
        }
        case 4:  // a string: an answer
            add(true, 0, string_sequence(in_));
            return;
        case 5:  // the Linux console's F1-F5
            add(false, other_code, std::string{esc, '[', '[', static_cast<char>('A' + in_.below(5))});
            return;
        case 6:
            alt_key();
            return;
        case 7: {  // a malformed sequence: it ends before the byte that cannot belong to it
            std::string s{esc, in_.below(2) ? '[' : 'O'};
            s += control_body(in_);
            add(false, other_code, std::move(s));
            outside_printables();
            return;
        }
        default:  // the Escape key, with another ESC after it that starts no Alt+sequence
            add(false, escape_code, std::string(1, esc));
            alt_key_or_string();
            return;
        }
    }

    // ESC and one character; ESC and a CSI or SS3 sequence (whatever its shape, a key).
    void alt_key()
    {
        if (in_.below(3) == 0) {
            bool answer = false;
            add(false, other_code, esc + control_sequence(in_, answer));
            return;
        }
        alt_character();
    }

    void alt_character()
    {
        std::string s(1, esc);
        if (in_.below(4) == 0) {
            s += utf8(wide_character(in_));
        } else {
            char c = static_cast<char>(in_.below(0x80));
            if (c == esc || c == '[' || c == 'O' || std::string_view("P_]^X").find(c) != std::string_view::npos)
                c = 'a';
            s += c;
        }
        add(false, other_code, std::move(s));
    }

    void alt_key_or_string()
    {
        switch (in_.below(3)) {
        case 0:
            alt_character();
            return;
        case 1:
            add(true, 0, string_sequence(in_));
            return;
        default:
            add(false, escape_code, std::string(1, esc));
            if (!in_.empty())
                alt_key_or_string();
            return;
        }
    }

    // What the input's end leaves cut short: read as it stands.
    void cut_at_end()
    {
        switch (in_.below(4)) {
        case 0:  // ESC alone: the Escape key
            add(false, escape_code, std::string(1, esc));
            return;
        case 1: {  // a CSI or SS3 sequence without its final byte: a key
            std::string s{esc, in_.below(2) ? '[' : 'O'};
            for (std::size_t n = in_.below(5); n > 0; --n)
                s += in_.one_of("0123456789;");
            add(false, other_code, std::move(s));
            return;
        }
        case 2: {  // a character without its last bytes: each byte on its own
            const std::string c = utf8(wide_character(in_));
            const std::size_t kept = 1 + in_.below(c.size() - 1);
            for (std::size_t k = 0; k < kept; ++k)
                add(false, static_cast<unsigned char>(c[k]), c.substr(k, 1));
            return;
        }
        default: {  // a string never ended: Alt and its opener, then its characters as keys
            add(false, other_code, std::string{esc, in_.one_of("P_]^X")});
            for (std::size_t n = in_.below(6); n > 0; --n)
                printable();
            return;
        }
        }
    }

    byte_source& in_;
    key_model model_;
};

} // namespace key_grammar

inline key_model model_keys(byte_source& in) { return key_grammar::generator(in).run(); }

} // namespace fuzzing
