// What a file's name says, by rules that the converters, the viewer and the web page share: the kind of
// picture its extension suggests, and the name its snapshot takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace planeview {

// The name ends in ".pgm", in any case: a binary graymap by name.
bool has_pgm_name(std::string_view name);

// The name ends in ".vis", in any case: a stream file by name.
bool has_stream_name(std::string_view name);

// The longest file name a directory takes (NAME_MAX on Linux), and the longest ending a snapshot's
// name gets after its stem: "-640x450.png" on the page ("-100001.png" from the writer is shorter).
inline constexpr std::size_t most_file_name_bytes = 255;
inline constexpr std::size_t most_snapshot_ending_bytes = 12;
inline constexpr std::size_t most_stem_bytes = most_file_name_bytes - most_snapshot_ending_bytes;

// The name a picture's snapshot takes before its ending: the base name (after the last '/') without its
// leading dots and its last extension, cut to most_stem_bytes at a UTF-8 character's start; "picture"
// when nothing is left. "pics/cat.raw" -> "cat", ".cat.raw" -> "cat", ".raw" -> "raw", "..." ->
// "picture". So the snapshot is never a hidden file, never lands outside its directory, and always fits
// its name in the directory.
std::string snapshot_stem(std::string_view source_name);

} // namespace planeview
