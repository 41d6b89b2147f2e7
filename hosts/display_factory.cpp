/*
 * Turns the display option into an open display from a table of rows: the automatic name takes the
 * first row that is built, suits the host and opens, while any other name tries only the row that
 * bears it.
 */
#include "hosts/display_factory.h"

namespace planeview {

namespace {

std::unique_ptr<display> make_automatic(std::span<const display_entry> table, const display_options& options,
                                        const host_facts& host, std::string& error, const display_entry*& chosen)
{
    for (const display_entry& row : table) {
        if (!row.built || !row.suits(host))
            continue;
        // A row that fails to open must not leave its message in error, since a later row may
        // still succeed.
        std::string ignored;
        if (std::unique_ptr<display> opened = row.open(options, host, ignored)) {
            chosen = &row;
            return opened;
        }
    }
    error = "no display can be opened";
    return nullptr;
}

} // namespace

std::unique_ptr<display> make_display(std::span<const display_entry> table, const display_options& options,
                                      const host_facts& host, std::string& error, const display_entry** chosen)
{
    const display_entry* ignored = nullptr;
    // A null chosen binds to the local, so later assignments need no check; *chosen is written
    // only on success and otherwise keeps the caller's value.
    const display_entry*& row_chosen = chosen ? *chosen : ignored;
    if (options.display == automatic_name)
        return make_automatic(table, options, host, error, row_chosen);
    for (const display_entry& row : table) {
        if (options.display != row.name)
            continue;
        if (!row.built) {
            error = std::string("this build has no ") + row.name + " display support";
            return nullptr;
        }
        // suits is not asked here: a display named outright is tried on any host, and its failure
        // ends the search.
        std::unique_ptr<display> opened = row.open(options, host, error);
        if (opened)
            row_chosen = &row;
        return opened;
    }
    error = "no such display";
    return nullptr;
}

std::unique_ptr<display> make_display(const display_options& options, const host_facts& host,
                                      std::string& error, const display_entry** chosen)
{
    return make_display(display_table(), options, host, error, chosen);
}

} // namespace planeview
