// libchafa's reference-counted objects held for a scope: each released by its own unref call.
#pragma once

#include <memory>

#include <chafa.h>

namespace planeview {

struct chafa_release {
    void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
    void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
    void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
    void operator()(GString* text) const { g_string_free(text, TRUE); }
};

using chafa_canvas_config_ptr = std::unique_ptr<ChafaCanvasConfig, chafa_release>;
using chafa_canvas_ptr = std::unique_ptr<ChafaCanvas, chafa_release>;
using chafa_term_info_ptr = std::unique_ptr<ChafaTermInfo, chafa_release>;
using glib_string_ptr = std::unique_ptr<GString, chafa_release>;

} // namespace planeview
