// A model of the terminal's answers to the start-up query among keys typed meanwhile, written from the
// answers' forms rather than from the parser: answers and keys are built one by one from the fuzzer's
// bytes, each knowing whether it is taken and what it says.
//   kitty       ESC _ G keys [; message] ESC \   ours when one of the comma-separated keys is i=31;
//                                                kitty graphics when the message is OK
//   sizes       ESC [ 6 ; h ; w t (cell), ESC [ 4 ; h ; w t (text area); three fields, each empty (0)
//               or a decimal number that fits an int
//   attributes  ESC [ ? a ; b ; ... c   the sentinel; sixels when an attribute after the first is 4
// A field that is no number, a report of another kind or length, or any answer after the sentinel is
// left with the keys. The keys never form an answer, also when an answer between them is taken out.
#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "fuzz/byte_source.h"

namespace fuzzing {

struct answer_model {
    std::string sent;
    std::string left;  // sent less the answers taken
    bool answered = false, kitty = false, sixels = false;
    int cell_width = 0, cell_height = 0, area_width = 0, area_height = 0;
};

namespace answer_grammar {

constexpr char esc = '\033';

struct field {
    std::string text;
    bool number = true;  // empty, or digits whose value fits an int
    int value = 0;
};

inline field any_field(byte_source& in)
{
    const int n = static_cast<int>(in.below(300));
    switch (in.below(8)) {
    case 0:
        return {"", true, 0};
    case 1:
        return {"00" + std::to_string(n), true, n};
    case 2:
        return {"4", true, 4};
    case 3:
        return {std::to_string(INT_MAX), true, INT_MAX};
    case 4:
        return {std::to_string(INT_MAX) + "0", false, 0};
    case 5:
        return {std::string(in.below(2) ? "1:2" : "=") , false, 0};
    default:
        return {std::to_string(n), true, n};
    }
}

class generator {
public:
    explicit generator(byte_source& in) : in_(in) {}

    answer_model run()
    {
        while (!in_.empty() && model_.sent.size() < 1500)
            item();
        return model_;
    }

private:
    void left(std::string_view bytes)
    {
        model_.sent += bytes;
        model_.left += bytes;
    }
    // An answer: taken out unless the sentinel came before it.
    bool take(const std::string& bytes)
    {
        model_.sent += bytes;
        if (model_.answered) {
            model_.left += bytes;
            return false;
        }
        return true;
    }

    void item()
    {
        switch (in_.below(6)) {
        case 0:
            typed();
            return;
        case 1:  // the Escape key right before an answer or a key sequence
            left(std::string(1, esc));
            answer_or_sequence();
            return;
        default:
            answer_or_sequence();
            return;
        }
    }

    void typed()
    {
        static constexpr std::string_view keys[] = {"a", "q", " ", "\r", "7", ";", "\x7F", "\xC3\xA9"};
        left(keys[in_.below(std::size(keys))]);
    }

    void answer_or_sequence()
    {
        switch (in_.below(5)) {
        case 0:
            kitty();
            return;
        case 1:
        case 2:
            size_report();
            return;
        case 3:
            attributes();
            return;
        default: {
            static constexpr std::string_view keys[] = {"\033[A", "\033[15~", "\033OP", "\033a", "\033[>1;10;0c",
                                                        "\033[62c"};
            left(keys[in_.below(std::size(keys))]);
            return;
        }
        }
    }

    void kitty()
    {
        static constexpr std::string_view others[] = {"s=1", "v=1", "a=q", "i=3", "i=310", "I=31", "i=31 ", ""};
        std::string keys;
        bool ours = false;
        for (std::size_t n = 1 + in_.below(4); n > 0; --n) {
            const bool id = in_.below(3) == 0;
            ours = ours || id;
            keys += id ? std::string_view("i=31") : others[in_.below(std::size(others))];
            if (n > 1)
                keys += ',';
        }
        static constexpr std::string_view messages[] = {"OK", "OK", "ENOENT:bad", "ok", "OK ", ""};
        const bool with_message = in_.below(4) != 0;
        const std::string_view message = messages[in_.below(std::size(messages))];
        const std::string bytes = "\033_G" + keys + (with_message ? ";" + std::string(message) : "") + "\033\\";
        if (!ours) {
            left(bytes);
            return;
        }
        if (take(bytes))
            model_.kitty = with_message && message == "OK";
    }

    void size_report()
    {
        field kind = in_.below(4) != 0 ? field{in_.below(2) ? "6" : "4", true, 0} : any_field(in_);
        if (kind.text == "6" || kind.text == "4")
            kind.value = kind.text[0] - '0';
        const std::size_t count = in_.below(6) == 0 ? 2 + 2 * in_.below(2) : 3;  // 2 or 4 now and then
        std::string bytes = "\033[" + kind.text;
        bool number = kind.number;
        int values[4] = {};
        for (std::size_t k = 1; k < count; ++k) {
            const field f = any_field(in_);
            bytes += ";" + f.text;
            number = number && f.number;
            values[k] = f.value;
        }
        bytes += 't';
        if (!number || count != 3 || (kind.value != 6 && kind.value != 4)) {
            left(bytes);
            return;
        }
        if (!take(bytes))
            return;
        (kind.value == 6 ? model_.cell_height : model_.area_height) = values[1];
        (kind.value == 6 ? model_.cell_width : model_.area_width) = values[2];
    }

    void attributes()
    {
        std::string bytes = "\033[?";
        bool number = true, sixels = false;
        const std::size_t count = 1 + in_.below(5);
        for (std::size_t k = 0; k < count; ++k) {
            const field f = any_field(in_);
            bytes += (k ? ";" : "") + f.text;
            number = number && f.number;
            sixels = sixels || (k > 0 && f.number && f.value == 4);
        }
        bytes += 'c';
        if (!number) {
            left(bytes);
            return;
        }
        if (!take(bytes))
            return;
        model_.answered = true;
        model_.sixels = sixels;
    }

    byte_source& in_;
    answer_model model_;
};

} // namespace answer_grammar

inline answer_model model_answers(byte_source& in) { return answer_grammar::generator(in).run(); }

} // namespace fuzzing
