/*
 * Puts failure lines on standard error. A line about a file is joined from its parts and passed to
 * report, so control characters in file names are escaped in the same single place.
 */
#include "viewer/report.h"

#include <cstdio>
#include <string>
#include <utility>

#include "text/escape_controls.h"

namespace planeview {

namespace {

// Built on the first call, so a name exists whatever asks for it first.
std::string& name_in_use()
{
    static std::string name = "planeview";
    return name;
}

} // namespace

void set_program_name(std::string name) { name_in_use() = std::move(name); }

const std::string& program_name() { return name_in_use(); }

void report(std::string_view reason)
{
    const std::string shown = text::escape_controls(reason);
    std::fprintf(stderr, "%s: %s\n", program_name().c_str(), shown.c_str());
}

void report_file(std::string_view name, std::string_view what)
{
    std::string line(name);
    line.append(": ").append(what);
    report(line);
}

} // namespace planeview
