// An X server with no window manager (kiosks, `xinit pyoko`, bare sessions)
// leaves SDL's full-screen request unanswered, yet SDL then takes the window
// to be as large as the display and draws for that size into a window that
// never grew. On such a server the game reads and sets the window's place
// itself, so that what SDL believes is what the server shows.
#include <SDL_syswm.h>

#include "platform/sdl/backend.h"

#if defined(PYOKO_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>

namespace platform::sdl {
namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = None;
};

bool x11Window(SDL_Window* window, X11Window& found) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    found.display = info.info.x11.display;
    found.window = info.info.x11.window;
    return true;
}

// A stale window id must not end the game through Xlib's default handler.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Window supportingWindowNamedBy(Display* display, Window window) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
        // Format-32 properties come back as longs.
        if (type == XA_WINDOW && format == 32 && count == 1) {
            named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
        }
        XFree(data);
    }
    return named;
}

// A running window manager names a window of its own on the root, and that
// window names itself; a manager that has quit leaves a stale name behind.
bool windowManagerRunning(Display* display) {
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreXError);
    Window named = supportingWindowNamedBy(display, DefaultRootWindow(display));
    bool running = named != None && supportingWindowNamedBy(display, named) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return running;
}

}  // namespace

bool unmanagedWindowArea(SDL_Window* window, SDL_Rect& area) {
    X11Window x11;
    if (!x11Window(window, x11) || windowManagerRunning(x11.display)) return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x11.display, x11.window, &attributes) == 0) return false;
    int left = 0, top = 0;
    Window child = None;
    XTranslateCoordinates(x11.display, x11.window, attributes.root, 0, 0, &left, &top, &child);
    area = SDL_Rect{left, top, attributes.width, attributes.height};
    return true;
}

void placeUnmanagedWindow(SDL_Window* window, const SDL_Rect& area) {
    X11Window x11;
    if (!x11Window(window, x11)) return;
    XMoveResizeWindow(x11.display, x11.window, area.x, area.y, static_cast<unsigned>(area.w),
                      static_cast<unsigned>(area.h));
    XRaiseWindow(x11.display, x11.window);
    // Nobody redirects the request, so once the server has it the window is in place.
    XSync(x11.display, False);
}

}  // namespace platform::sdl

#else  // Built without X: a window manager or compositor always places the window.

namespace platform::sdl {

bool unmanagedWindowArea(SDL_Window*, SDL_Rect&) { return false; }
void placeUnmanagedWindow(SDL_Window*, const SDL_Rect&) {}

}  // namespace platform::sdl

#endif
