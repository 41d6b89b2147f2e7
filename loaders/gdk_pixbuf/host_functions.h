// The functions of gdk-pixbuf, GObject and GLib that the loader calls, bound weakly. The module is not
// linked against those libraries, so that they are no dependency of planeview's package: it is only
// ever loaded by gdk-pixbuf, into a process that has them loaded already, and there its calls find them.
// gdk-pixbuf-query-loaders, which loads the module for its description only, has no gdk-pixbuf; a weak
// reference lets the module load there, null and never called.
#pragma once

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#pragma weak gdk_pixbuf_error_quark
#pragma weak gdk_pixbuf_new
#pragma weak gdk_pixbuf_get_pixels
#pragma weak gdk_pixbuf_get_rowstride
#pragma weak g_object_unref
#pragma weak g_set_error_literal

namespace planeview {

// Whether the process that loaded the module has the functions above (every program that loads
// images through gdk-pixbuf has).
inline bool host_has_gdk_pixbuf()
{
    return gdk_pixbuf_error_quark != nullptr && gdk_pixbuf_new != nullptr && gdk_pixbuf_get_pixels != nullptr &&
           gdk_pixbuf_get_rowstride != nullptr && g_object_unref != nullptr && g_set_error_literal != nullptr;
}

} // namespace planeview
