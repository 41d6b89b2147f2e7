// planeview --thumbnail=SIZE IN OUT and planeview --output=OUT IN: the picture of one file, rendered on a
// screen of its own, written whole to OUT as one PNG (the file managers' thumbnailer entry runs the
// first; the second is the snapshot that --save would write, under the name given).
#pragma once

#include "machine/frame.h"
#include "render/input_kind.h"
#include "snapshot/snapshot_writer.h"
#include "viewer/exit_status.h"

namespace planeview {

// Renders input (read as inputs and its first bytes say) and puts its thumbnail of size in output once
// the PNG is encoded, as replace_file does (snapshot/snapshot_writer.h): a failure leaves output as it
// was. An output that leads to the input itself is refused first. Reasons go to standard error. A short
// file still gives the thumbnail of the rows drawn, with status failure, as its snapshot would; a file
// that cannot be read or an output that cannot be written gives no thumbnail.
exit_status write_thumbnail(const char* input, const char* output, int size, palette colours,
                            input_choice inputs);

// The same for the snapshot of shape: input "-" is standard input, output "-" standard output (refused
// when that is a terminal).
// A file that gives no row at all gives no PNG.
exit_status write_snapshot_to(const char* input, const char* output, palette colours, png_shape shape,
                              input_choice inputs);

} // namespace planeview
