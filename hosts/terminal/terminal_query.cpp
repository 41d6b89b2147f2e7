#include "hosts/terminal/terminal_query.h"

#include <cerrno>
#include <charconv>
#include <vector>

#include <unistd.h>

#include "hosts/terminal/tmux_passthrough.h"
#include "keyboard/escape_sequence.h"
#include "process/write_all.h"

namespace planeview {

namespace {


// The numbers of a list like "63;1;2;4"; an empty field is 0, anything else ends the list.
std::vector<int> numbers_of(std::string_view list)
{
    std::vector<int> numbers;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t end = std::min(list.find(';', at), list.size());
        int value = 0;
        const std::string_view field = list.substr(at, end - at);
        if (!field.empty()) {
            const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error != std::errc() || stop != field.data() + field.size())
                return {};
        }
        numbers.push_back(value);
        at = end + 1;
    }
    return numbers;
}

// ESC _ G i=31[,...] ; OK|error ESC \ : whether it answers our query, and how. A body with an ESC in it
// is no answer but a string that never ended, with other sequences after it: they count on their own,
// as they would had they come before the string's end arrived.
bool take_kitty(std::string_view sequence, terminal_answers& answers)
{
    if (sequence.size() < 5 || sequence[1] != '_' || sequence[2] != 'G')
        return false;
    const std::string_view body = sequence.substr(3, sequence.size() - 5);
    if (body.find(escape) != std::string_view::npos)
        return false;
    const std::size_t semicolon = body.find(';');
    const std::string_view keys = body.substr(0, semicolon);
    const std::string id = "i=" + std::to_string(kitty_query_id);
    bool ours = false;
    std::size_t at = 0;
    while (at <= keys.size()) {
        const std::size_t end = std::min(keys.find(',', at), keys.size());
        ours = ours || keys.substr(at, end - at) == id;
        at = end + 1;
    }
    if (!ours)
        return false;
    answers.kitty = semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK";
    return true;
}

// CSI ? attributes c, CSI 6 ; h ; w t, CSI 4 ; h ; w t.
bool take_report(std::string_view sequence, terminal_answers& answers)
{
    const std::string_view parameters = csi_parameters(sequence);
    const char final = sequence.back();
    if (final == 'c' && !parameters.empty() && parameters.front() == '?') {
        const std::vector<int> attributes = numbers_of(parameters.substr(1));
        if (attributes.empty())
            return false;
        for (std::size_t i = 1; i < attributes.size(); ++i)  // the first is the terminal's class
            answers.sixels = answers.sixels || attributes[i] == 4;
        answers.answered = true;
        return true;
    }
    if (final == 't') {
        const std::vector<int> report = numbers_of(parameters);
        if (report.size() != 3 || (report[0] != 6 && report[0] != 4))
            return false;
        (report[0] == 6 ? answers.cell_height : answers.area_height) = report[1];
        (report[0] == 6 ? answers.cell_width : answers.area_width) = report[2];
        return true;
    }
    return false;
}

} // namespace

std::string query_text(bool ask_sizes, bool through_tmux)
{
    std::vector<std::string> pieces{"\033_Gi=" + std::to_string(kitty_query_id) +
                                    ",s=1,v=1,a=q,t=d,f=24;AAAA\033\\"};
    if (ask_sizes) {
        pieces.emplace_back("\033[16t");
        pieces.emplace_back("\033[14t");
    }
    pieces.emplace_back("\033[c");
    std::string text;
    for (const std::string& piece : pieces)
        text += through_tmux ? wrap_sequence(piece) : piece;
    return text;
}

bool take_answers(std::string& pending, terminal_answers& answers)
{
    if (answers.answered)
        return true;  // what follows the sentinel is typed
    std::size_t at = 0;
    while ((at = pending.find(escape, at)) != std::string::npos) {
        const escape_scan scan = scan_escape(std::string_view(pending).substr(at));
        const std::string_view sequence = std::string_view(pending).substr(at, scan.length);
        const bool taken = scan.complete &&
                           ((scan.kind == escape_kind::string && take_kitty(sequence, answers)) ||
                            (scan.kind == escape_kind::csi && take_report(sequence, answers)));
        if (!taken) {
            ++at;  // an ESC of a key typed meanwhile may stand right before an answer
            continue;
        }
        pending.erase(at, scan.length);
        if (answers.answered)
            return true;
        // From the start again: the bytes on both sides of the answer now meet, as they do when the
        // answer was taken from an earlier piece, before the bytes after it arrived.
        at = 0;
    }
    return answers.answered;
}

terminal_query::terminal_query(int out_fd, bool ask_sizes, bool through_tmux)
    : deadline_(terminal_input::clock::now() + patience)
{
    raw_mode::expect_answer(deadline_);  // from now on, leaving raw mode drains the answer
    process::write_all(out_fd, query_text(ask_sizes, through_tmux));
}

const terminal_answers& terminal_query::answers(terminal_input& input)
{
    if (!collected_) {
        input.read_until(deadline_, [this](std::string& pending) { return take_answers(pending, answers_); });
        raw_mode::answer_read();  // taken, or its time is up
        collected_ = true;
    }
    return answers_;
}

} // namespace planeview
