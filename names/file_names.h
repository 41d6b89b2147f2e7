// What a file's name says, by rules that the converters, the viewer and the web page share: the kind of
// picture its extension suggests, and the name its snapshot takes.
#pragma once

#include <string>
#include <string_view>

namespace planeview {

// The name ends in ".pgm", in any case: a binary graymap by name.
bool has_pgm_name(std::string_view name);

// The name ends in ".vis", in any case: a stream file by name.
bool has_stream_name(std::string_view name);

// The name a picture's snapshot takes: the base name without its last extension.
// "pics/cat.raw" -> "cat"; a leading dot is part of the name (".raw" -> ".raw").
std::string snapshot_stem(const std::string& source_name);

} // namespace planeview
