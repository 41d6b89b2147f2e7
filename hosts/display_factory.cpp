#include "display_factory.h"

namespace planeview {

namespace {

std::unique_ptr<display> make_automatic(std::span<const display_entry> table, const display_options& options,
                                        const host_facts& host, std::string& error)
{
    for (const display_entry& row : table) {
        if (!row.built || !row.suits(host))
            continue;
        std::string ignored;
        if (std::unique_ptr<display> chosen = row.open(options, host, ignored))
            return chosen;
    }
    error = "no display can be opened";
    return nullptr;
}

} // namespace

std::unique_ptr<display> make_display(std::span<const display_entry> table, const display_options& options,
                                      const host_facts& host, std::string& error)
{
    if (options.kind == display_kind::automatic)
        return make_automatic(table, options, host, error);
    for (const display_entry& row : table) {
        if (row.kind != options.kind)
            continue;
        if (!row.built) {
            error = std::string("this build has no ") + row.name + " display support";
            return nullptr;
        }
        return row.open(options, host, error);
    }
    error = "no such display";
    return nullptr;
}

std::unique_ptr<display> make_display(const display_options& options, const host_facts& host,
                                      std::string& error)
{
    return make_display(display_table(), options, host, error);
}

} // namespace planeview
