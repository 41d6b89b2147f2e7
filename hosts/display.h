// The one door between the viewer and the host: the three console operations of the Z-100 (prepare the
// screen, show the picture, read a key), provided by one final class per host display (terminal,
// window, none), and how a failed run ends.
#pragma once

#include <string>

#include "keyboard/key_codes.h"
#include "machine/frame.h"

namespace planeview {

class cell_board;
class cell_rows;

class display {
public:
    virtual ~display() = default;

    // Clears the host screen once, before the first picture.
    virtual void prepare_screen() = 0;
    // Presents a picture read back from the video memory; it stays until the next call. file_name is
    // the name of the file it came from. The display may keep a reference to picture, not a copy, to
    // draw it again while read_key waits (a terminal resized or continued after a stop): picture
    // outlives the display, and changes only for the next call.
    virtual void show(const frame& picture, const std::string& file_name) = 0;
    // Waits for one key and returns its code, 0 to 255 (carriage_return for carriage return).
    virtual int read_key() = 0;
    // Called once when a run ends by a failure while a picture is on the screen, after its message:
    // keeps that screen until it has been seen. The Z-100's screen kept what was drawn after the
    // program ended; a terminal keeps its picture anyway and none has no screen, so by default this
    // does nothing.
    virtual void hold_last_screen() {}
    // Called before a message is written to standard output or error while a picture is shown: the
    // message then stands on a line of its own, below the picture, where the picture's own output
    // leaves it. Only the terminal shares its screen with the messages; by default this does nothing.
    virtual void message_follows() {}
    // Whether the messages share the screen with the pictures (and so were cleared by prepare_screen):
    // then a note written before the first picture is repeated under the last.
    virtual bool shares_screen_with_messages() const { return false; }
    // How the display shows a contact sheet (hosts/cell_rows.h), owned by the display; none by default.
    virtual cell_rows* sheet_rows() { return nullptr; }
    // Or a sheet that keeps its cells and is browsed (hosts/cell_board.h), owned by the display.
    virtual cell_board* sheet_board() { return nullptr; }
};

} // namespace planeview
