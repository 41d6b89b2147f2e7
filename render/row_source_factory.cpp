/*
 * Turns an input kind into the object that yields its picture's rows, or null with the reason in
 * problem.
 */
#include "render/row_source_factory.h"

#include "render/pgm_row_source.h"
#include "render/raw_row_source.h"
#include "render/stream_row_source.h"

namespace planeview {

std::unique_ptr<row_source> make_row_source(input_kind kind, byte_input& input, std::string& problem)
{
    switch (kind) {
    case input_kind::stream:
        return std::make_unique<stream_row_source>(input);
    case input_kind::pgm: {
        auto rows = std::make_unique<pgm_row_source>(input);
        // Assigned even on success, which empties problem; the stream and raw cases leave it as
        // the caller had it.
        problem = rows->read_header();
        if (!problem.empty())
            return nullptr;
        return rows;
    }
    case input_kind::png:
    case input_kind::jpeg:
    case input_kind::webp:
        problem = "photos are read through read_photo";
        return nullptr;
    case input_kind::raw:
        break;
    }
    // The raw source keeps a reference to input, so input must outlive it.
    return std::make_unique<raw_row_source>(input);
}

} // namespace planeview
