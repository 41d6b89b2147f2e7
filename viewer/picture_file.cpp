#include "viewer/picture_file.h"

#include "render/row_source_factory.h"

namespace planeview {

picture_file::outcome picture_file::open(const char* name, input_choice choice)
{
    file_ = file_input::open(name);
    if (!file_)
        return outcome::cannot_open;
    input_ = std::make_unique<lookahead_input>(*file_);
    const input_decision decision = choose_input(choice, name, input_->peek(input_head_size));
    looks_like_stream_ = decision.looks_like_stream;
    rows_ = make_row_source(decision.kind, *input_, problem_);
    return rows_ ? outcome::ready : outcome::refused;
}

void picture_file::close()
{
    rows_.reset();
    input_.reset();
    file_.reset();
}

} // namespace planeview
