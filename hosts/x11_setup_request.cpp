/*
 * Builds the first bytes a client sends to an X server, with the cookie from the user's authority
 * file when there is one. The libXau lookup is resolved at run time, its result is copied into the
 * request and then released; each failure on the way leads to the same request with empty
 * authorization.
 */
#include "hosts/x11_setup_request.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <X11/Xauth.h>
#include <dlfcn.h>

namespace planeview {

namespace {

constexpr char cookie_kind[] = "MIT-MAGIC-COOKIE-1";

// libXau's lookup, loaded the first time: only a run that opens a window needs it.
// One for the process, which keeps the library loaded to its end.
struct authority_library {
    // cppcheck-suppress unsafeClassCanLeak ; never closed, by design
    void* library = nullptr;
    decltype(&XauGetBestAuthByAddr) best = nullptr;
    decltype(&XauDisposeAuth) dispose = nullptr;

    authority_library() : library(::dlopen("libXau.so.6", RTLD_NOW | RTLD_LOCAL))
    {
        if (!library)
            return;
        best = reinterpret_cast<decltype(best)>(::dlsym(library, "XauGetBestAuthByAddr"));
        dispose = reinterpret_cast<decltype(dispose)>(::dlsym(library, "XauDisposeAuth"));
    }
};

void append_16(std::vector<unsigned char>& bytes, std::size_t value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xff));
    bytes.push_back(static_cast<unsigned char>(value >> 8 & 0xff));
}

// bytes, then zeros up to a multiple of 4.
void append_padded(std::vector<unsigned char>& bytes, const char* data, std::size_t size)
{
    bytes.insert(bytes.end(), data, data + size);
    // The outer remainder keeps a size that is already a multiple of 4 from gaining 4 zeros: 18
    // bytes get 2, 16 get none.
    bytes.insert(bytes.end(), (4 - size % 4) % 4, 0);
}

} // namespace

std::vector<unsigned char> x11_setup_request(x11_host_family family, std::span<const char> address,
                                             std::string_view display_number)
{
    std::vector<unsigned char> request{'l', 0, 11, 0, 0, 0};
    static const authority_library xau;
    Xauth* found = nullptr;
    // Both functions must be there, since a result could not be released without dispose. The size
    // limits keep the casts to unsigned short below from cutting a length short.
    if (xau.best && xau.dispose && address.size() <= UINT16_MAX && display_number.size() <= UINT16_MAX) {
        char* kinds[] = {const_cast<char*>(cookie_kind)};
        const int kind_lengths[] = {static_cast<int>(sizeof cookie_kind - 1)};
        found = xau.best(static_cast<unsigned short>(family), static_cast<unsigned short>(address.size()),
                         address.data(), static_cast<unsigned short>(display_number.size()), display_number.data(),
                         1, kinds, kind_lengths);
    }
    if (!found) {
        // Two zero lengths and two bytes of padding.
        request.insert(request.end(), 6, 0);
        return request;
    }
    // The lengths sent are the unpadded ones; the server works out the padding itself.
    append_16(request, found->name_length);
    append_16(request, found->data_length);
    request.insert(request.end(), 2, 0);
    append_padded(request, found->name, found->name_length);
    append_padded(request, found->data, found->data_length);
    xau.dispose(found);
    return request;
}

} // namespace planeview
