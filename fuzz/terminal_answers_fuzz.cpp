// The terminal's answers to the start-up query (kitty graphics, cell and text-area sizes, device
// attributes), taken out of the bytes a terminal sends among keys typed meanwhile.
// - The bytes arriving in pieces, split anywhere, give the same answers and leave the same bytes as
//   all of them at once.
// - What is left is the bytes given less whole answers, in order: no byte is invented, doubled or
//   taken twice; a further pass over it finds no answer (unless the device attributes ended the
//   wait, after which the bytes are keys).
// - Against a model built from the same bytes (fuzz/answer_model.h): answers and keys made from their
//   forms give the model's values and leave the model's bytes, whole and in pieces.
// Input: a four-byte split seed, then the bytes the terminal sends (also the model's choices).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/answer_model.h"
#include "fuzz/block_split.h"
#include "fuzz/require.h"
#include "hosts/terminal/terminal_query.h"

namespace {

using fuzzing::require;
using planeview::terminal_answers;

// Whether small is what is left of big after taking bytes out.
bool is_subsequence(const std::string& small, const std::string& big)
{
    std::size_t at = 0;
    for (const char c : big)
        if (at < small.size() && small[at] == c)
            ++at;
    return at == small.size();
}

// Takes the answers out of sent whole and in pieces; returns what the whole leaves, with its answers.
std::string take_whole_and_in_pieces(const std::string& sent, fuzzing::block_split& split, terminal_answers& at_once)
{
    std::string whole = sent;
    const bool answered = planeview::take_answers(whole, at_once);
    require(answered == at_once.answered, "the result is not the sentinel");
    require(is_subsequence(whole, sent), "bytes left that were not sent");

    // As the wait reads them: each piece appended, then the answers taken, until the sentinel.
    std::string pending;
    terminal_answers in_pieces;
    bool ended = false;
    for (std::size_t at = 0; at < sent.size();) {
        const std::size_t piece = std::min(split.size(), sent.size() - at);
        pending.append(sent, at, piece);
        at += piece;
        if (!ended)
            ended = planeview::take_answers(pending, in_pieces);
    }
    require(ended == answered, "pieces and the whole disagree on the sentinel");
    require(in_pieces == at_once, "pieces and the whole give different answers");
    require(pending == whole, "pieces and the whole leave different bytes");

    if (!answered) {
        std::string again = whole;
        terminal_answers second;
        planeview::take_answers(again, second);
        require(again == whole && second == terminal_answers{}, "an answer was left behind");
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> input(data, size);
    fuzzing::block_split split(input);
    terminal_answers answers;
    take_whole_and_in_pieces(std::string(reinterpret_cast<const char*>(input.data()), input.size()), split, answers);

    fuzzing::byte_source choices(input);
    const fuzzing::answer_model model = fuzzing::model_answers(choices);
    terminal_answers modelled;
    const std::string left = take_whole_and_in_pieces(model.sent, split, modelled);
    require(left == model.left, "the bytes left are not the model's");
    require(modelled.answered == model.answered, "the sentinel is not the model's");
    require(modelled.kitty == model.kitty, "kitty graphics are not the model's");
    require(modelled.sixels == model.sixels, "sixels are not the model's");
    require(modelled.cell_width == model.cell_width && modelled.cell_height == model.cell_height,
            "the cell size is not the model's");
    require(modelled.area_width == model.area_width && modelled.area_height == model.area_height,
            "the text area's size is not the model's");
    return 0;
}
