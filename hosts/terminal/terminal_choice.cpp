#include "hosts/terminal/terminal_choice.h"

#include <chafa.h>

#include "hosts/terminal/chafa_objects.h"

namespace planeview {

namespace {

struct abilities {
    bool kitty = false, sixels = false, iterm2 = false;
    symbol_colours colours = symbol_colours::none;
};

// Asks chafa's terminal database what the terminal of environment can do.
abilities detect_abilities(const std::vector<std::string>& environment)
{
    std::vector<gchar*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<gchar*>(entry.c_str()));
    envp.push_back(nullptr);
    const chafa_term_info_ptr detected(chafa_term_db_detect(chafa_term_db_get_default(), envp.data()));
    ChafaTermInfo* const info = detected.get();

    abilities found;
    found.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    found.sixels = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    found.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        found.colours = symbol_colours::direct;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        found.colours = symbol_colours::indexed_240;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
        found.colours = symbol_colours::indexed_16;
    return found;
}

// environment with TERM replaced by term.
std::vector<std::string> with_term(const std::vector<std::string>& environment, const std::string& term)
{
    std::vector<std::string> changed;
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

std::optional<std::string> environment_value(const std::vector<std::string>& environment,
                                             const std::string& name)
{
    const std::string prefix = name + "=";
    for (const std::string& entry : environment)
        if (entry.rfind(prefix, 0) == 0)
            return entry.substr(prefix.size());
    return std::nullopt;
}

bool worth_asking(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux)
{
    if (dumb(environment))
        return false;
    return !environment_value(environment, "TMUX") || (tmux && tmux->passthrough);
}

terminal_choice choose_terminal(const std::vector<std::string>& environment, const std::optional<tmux_facts>& tmux,
                                const terminal_answers& answers, std::optional<terminal_graphics> forced)
{
    terminal_choice choice;
    const bool in_tmux = environment_value(environment, "TMUX").has_value();
    if (dumb(environment)) {
        choice.graphics = forced.value_or(terminal_graphics::symbols);
    } else {
        const abilities own = detect_abilities(environment);
        choice.colours = own.colours;

        abilities images = own;
        if (in_tmux) {
            // tmux swallows images unless it passes them through to the terminal it runs in.
            images = {};
            if (tmux && tmux->passthrough) {
                if (!tmux->client_term.empty())
                    images = detect_abilities(with_term(environment, tmux->client_term));
                images.iterm2 = false;
            }
        }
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
    choice.tmux_wrap = in_tmux && choice.graphics != terminal_graphics::symbols;
    return choice;
}

} // namespace planeview
