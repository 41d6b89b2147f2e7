// rawtovis's photos: a PNG, JPEG or WebP as file1, known by its signature (or forced by --input),
// framed into the raw image of 256 x 225 samples that planeview draws for it (render/photo_input.h).
#pragma once

#include "convert/conversion.h"

namespace planeview {

class photo_reading final : public convert::photo_reader {
public:
    const char* kind_words() const override { return "png, jpeg or webp"; }
    bool names_kind(std::string_view word) const override;
    std::string kind_of(std::string_view word, std::span<const std::uint8_t> head) const override;
    bool frame(const std::string& kind, std::span<const std::uint8_t> head, std::span<const std::uint8_t> first, int fd,
               std::vector<std::uint8_t>& samples, std::string& problem) const override;
};

} // namespace planeview
