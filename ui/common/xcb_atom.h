#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ui {

// A reply of the X server, which xcb allocates with malloc.
struct XcbFree {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// The atom of a name; XCB_ATOM_NONE when the server gives none.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name);

} // namespace ui
