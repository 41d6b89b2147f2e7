#include "viewer/show_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "hosts/display_factory.h"
#include "machine/frame.h"
#include "machine/video_memory.h"
#include "process/ending_signals.h"
#include "viewer/file_loop.h"
#include "viewer/idle_options.h"
#include "viewer/nothing_shown.h"
#include "viewer/report.h"

namespace planeview {

host_facts gather_host_facts(bool stdin_is_picture)
{
    host_facts host;
    host.stdin_is_picture = stdin_is_picture;
    for (char** entry = environ; entry && *entry; ++entry)
        host.environment.emplace_back(*entry);
    host.stdin_is_terminal = isatty(STDIN_FILENO) != 0;
    host.stdout_is_terminal = isatty(STDOUT_FILENO) != 0;
    return host;
}

namespace {

// The emulated screen lives as long as the program, like the machine's video memory, and so does the
// picture read back from it, which the display may keep to draw again.
emulated_screen machine;
frame shown_picture;

} // namespace

void end_for_lost_display(const std::string& reason)
{
    report(reason);
    std::fflush(stdout);
    process::end_after_cleanups(static_cast<int>(exit_status::failure));
}

exit_status show_named_files(const viewer_options& options, command_names& files, snapshot_writer* snapshots)
{
    std::string error;
    const display_entry* chosen = nullptr;
    display_options asked = options.display;
    asked.lost = end_for_lost_display;
    const host_facts host = gather_host_facts(files.reads_standard_input);
    const std::unique_ptr<display> screen = make_display(asked, host, error, &chosen);
    if (!screen) {
        report(error);
        return exit_status::failure;
    }
    // The run goes on as asked: keys are still read, and the status is as with a display.
    if (const std::string hint = nothing_shown_hint(options.display.display, *chosen, snapshots != nullptr, host);
        !hint.empty())
        report(hint);
    if (const std::string idle = snapshot_options_without_save(options, run_mode::show); !idle.empty())
        report(idle);

    screen->prepare_screen();
    const exit_status shown = show_files(static_cast<int>(files.names.size()), files.names.data(), *screen, machine,
                                         shown_picture, snapshots, options.inputs);
    if (!files.cut.empty() && screen->shares_screen_with_messages()) {
        screen->message_follows();
        report(files.cut);
    }
    return shown;
}

} // namespace planeview
