#include "viewer/report.h"

#include <cstdio>
#include <string>

#include "text/escape_controls.h"

namespace planeview {

void report(std::string_view reason)
{
    const std::string shown = text::escape_controls(reason);
    std::fprintf(stderr, "planeview: %s\n", shown.c_str());
}

void report_file(std::string_view name, std::string_view what)
{
    std::string line(name);
    line.append(": ").append(what);
    report(line);
}

} // namespace planeview
