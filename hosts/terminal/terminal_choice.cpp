/*
 * Settles how pictures reach the terminal. The environment gives a first guess through chafa's
 * database, inside tmux the guess is made again for the outer terminal, the terminal's own answers
 * then replace part of it, and a forced choice comes last. The order matters, as each step
 * overwrites what the one before it found.
 */
#include "hosts/terminal/terminal_choice.h"

#include "hosts/terminal/chafa_calls.h"

namespace planeview {

namespace {

using abilities = chafa_abilities;

// Asks chafa's terminal database what the terminal of environment can do; nothing is known without
// the terminal's module.
abilities detect_abilities(const std::vector<std::string>& environment)
{
    // The reason is dropped: without the module all abilities stay false, and symbols without
    // colours remain.
    std::string unavailable;
    const chafa_functions* const chafa = chafa_calls(unavailable);
    return chafa ? chafa->detect(environment) : abilities{};
}

// environment with TERM replaced by term.
std::vector<std::string> with_term(const std::vector<std::string>& environment, const std::string& term)
{
    std::vector<std::string> changed;
    // The equals sign belongs to the match, so that TERMINFO and other longer names stay.
    for (const std::string& entry : environment)
        if (entry.rfind("TERM=", 0) != 0)
            changed.push_back(entry);
    changed.push_back("TERM=" + term);
    return changed;
}

bool dumb(const std::vector<std::string>& environment)
{
    const std::string term = environment_value(environment, "TERM").value_or("");
    return term.empty() || term == "dumb";
}

} // namespace

bool worth_asking(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux)
{
    if (dumb(environment))
        return false;
    // Outside tmux the query goes straight to the terminal; inside, unknown tmux facts count as no
    // passthrough.
    return !environment_value(environment, "TMUX") || (tmux && tmux->passthrough);
}

terminal_choice choose_terminal(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux,
                                const terminal_answers& answers, std::optional<terminal_graphics> forced)
{
    terminal_choice choice;
    const bool in_tmux = environment_value(environment, "TMUX").has_value();
    if (dumb(environment)) {
        // colours keeps its default of none here, even when graphics are forced.
        choice.graphics = forced.value_or(terminal_graphics::symbols);
    } else {
        const abilities own = detect_abilities(environment);
        // Colours come from the program's own TERM even inside tmux, since symbols are text that
        // tmux itself draws.
        choice.colours = own.colours;

        abilities images = own;
        if (in_tmux) {
            // tmux swallows images unless it passes them through to the terminal it runs in.
            images = {};
            if (tmux && tmux->passthrough) {
                // With no name for the outer terminal, images stays empty and only its answers can
                // still turn kitty or sixels on.
                if (!tmux->client_term.empty())
                    images = detect_abilities(with_term(environment, tmux->client_term));
                images.iterm2 = false;
            }
        }
        // An answer also takes away: a terminal that the database credits with sixels but that
        // does not report them loses them here.
        if (answers.answered && (!in_tmux || (tmux && tmux->passthrough))) {
            images.kitty = answers.kitty;
            images.sixels = answers.sixels;
        }
        if (images.kitty)
            choice.graphics = terminal_graphics::kitty;
        else if (images.sixels)
            choice.graphics = terminal_graphics::sixels;
        else if (images.iterm2)
            choice.graphics = terminal_graphics::iterm2;
        if (forced)
            choice.graphics = *forced;
    }
    // Symbols are plain text to tmux and go unwrapped; a forced image format is wrapped too, even
    // where passthrough is off.
    choice.tmux_wrap = in_tmux && choice.graphics != terminal_graphics::symbols;
    return choice;
}

} // namespace planeview
