// The shapes of what a terminal sends that starts with ESC: key sequences and answers to queries.
//   CSI     ESC [ params(0x30-0x3F)* intermediates(0x20-0x2F)* final(0x40-0x7E)   arrows, F keys, answers
//           (the Linux console's F1-F5 are ESC [ [ A..E)
//   SS3     ESC O params* final                                                  F1-F4, keypad
//   string  ESC P | _ | ] | ^ | X  ...  ESC \  (an OSC may end with BEL)          answers (kitty, DCS)
//   meta    ESC + one character, or ESC + a CSI or SS3 sequence                  Alt+key
//   lone    ESC with nothing after it                                            the Escape key
#pragma once

#include <cstddef>
#include <string_view>

namespace planeview {

inline constexpr char escape = '\033';  // ESC, the byte that starts every sequence above

enum class escape_kind { csi, ss3, string, meta, lone };

struct escape_scan {
    escape_kind kind = escape_kind::lone;
    std::size_t length = 1;  // bytes of the sequence, or of what arrived so far when incomplete
    bool complete = true;    // false: bytes end inside the sequence; more may complete it
};

// The sequence at the start of bytes (bytes[0] is ESC). A byte that cannot belong to a CSI or SS3
// sequence ends it where it stands.
escape_scan scan_escape(std::string_view bytes);

// Parameter bytes of a complete CSI sequence: what lies between ESC [ and the final byte.
std::string_view csi_parameters(std::string_view sequence);

} // namespace planeview
